// Pictures to and from PNG files: 8-bit palette pictures, as the batch
// renderer writes them (small and fast) and as tests read them back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/standard_colours.h"

struct Bitmap;

// Writes `picture` (palette indexes, rows from the bottom) as an 8-bit palette
// PNG with the first `palette.size()` colours (1..256), top row first. The
// file is written to a temporary name beside `path` and renamed, so no partial
// file is left behind; "-" writes to standard output. Returns 0, or -1 with a
// message in `error`.
int WritePalettePng(const std::string &path, const Bitmap &picture, std::span<const Rgb> palette,
                    std::string &error);

// A picture read back from a PNG: palette indexes, row 0 the top row as in the
// file, and the palette.
struct PngPicture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> indexes; // width x height, top row first
    std::vector<Rgb> palette;
    // The colour of the pel (x, y) counted from the lower-left corner.
    Rgb At(int32_t x, int32_t y) const { return palette[indexes[(height - 1 - y) * width + x]]; }
};

// Reads an 8-bit palette PNG. Returns 0, or -1 with a message in `error`.
int ReadPalettePng(const std::string &path, PngPicture &picture, std::string &error);
