// Pictures to and from PNG files: 8-bit palette pictures, as the batch
// renderer writes them (small and fast) and as tests read them back.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/standard_colours.h"

struct Bitmap;

// Results of WritePalettePng.
constexpr int kPngWritten = 0;
constexpr int kPngFailed = -1;    // with a message
constexpr int kPngCancelled = -2; // `cancel` was set; no file is left behind

// Writes `picture` (palette indexes, rows from the bottom) as an 8-bit palette
// PNG with the first `palette.size()` colours (1..256), top row first. "-"
// writes to standard output.
//
// A target that exists and is not a regular file (a device, a FIFO, a
// terminal, /dev/stdout on a pipe) is written straight into. Otherwise the
// picture goes to a new file beside the target, created exclusively under a
// random name (never through a link someone planted there) with the mode
// 0666 less the umask, and is renamed over the target once complete, so a
// reader never sees half a picture and a failure leaves no partial file. A
// target that is a link to a regular file is resolved: the file it leads to
// is replaced and the link stays; a link that leads nowhere is replaced by
// the picture.
//
// `cancel`, when given, is tested before every row: once it is set the write
// is abandoned and its temporary file removed. Any thread; `cancel` may be
// set from any other. Returns kPngWritten, kPngCancelled, or kPngFailed with
// a message in `error`.
int WritePalettePng(const std::string &path, const Bitmap &picture, std::span<const Rgb> palette,
                    std::string &error, const std::atomic<bool> *cancel = nullptr);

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
