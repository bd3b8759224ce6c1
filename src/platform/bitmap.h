// Indexed 8-bit bitmaps: the off-screen drawing surfaces of the renderer.
//
// A bitmap holds width x height pels, each one byte: an index into the display
// palette. Rows are numbered from the bottom (row 0) to the top, and each row
// occupies rowBytes bytes, the width rounded up to a multiple of 4; the pad
// bytes stay 0. The same layout is the "row format" in which whole rows are
// read and written, so a row read is a plain copy.
//
// Drawing follows the old graphics interface: a current colour and a current
// position, a move, a one-pel line from the current position, and a filled box.
// Everything drawn outside the bitmap is clipped, never written.
//
// The overlay (sprite) is a bitmap of this same type that is only ever drawn
// in the 16 standard colours, whose palette indexes are fixed
// (platform/standard_colours.h); its ground is pale gray. The palette itself
// belongs to the colour set-up; a bitmap carries none, and readers of rows pair
// them with the display palette themselves.
//
// A bitmap is used by one thread at a time; callers that share one hold a lock.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Result codes of the bitmap operations.
constexpr int kBitmapDone = 0;
constexpr int kBitmapBadArgument = -1; // size, row range, buffer or colour code out of range
constexpr int kBitmapNoMemory = -2;    // the pels could not be allocated

// Largest width or height BitmapCreate accepts.
constexpr int32_t kBitmapMaxSide = 32767;

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;      // width rounded up to a multiple of 4
    std::vector<uint8_t> pels; // height x rowBytes, row 0 (the bottom) first
    uint8_t colour = 0;        // current colour: a palette index
    int32_t currentX = 0;      // current position, in pels from the lower-left corner
    int32_t currentY = 0;
};

// The row length of a bitmap `width` pels wide: width rounded up to a multiple of 4.
constexpr int32_t BitmapRowBytes(int32_t width) {
    return (width + 3) / 4 * 4;
}

// Gives `bm` fresh pels of width x height, all index 0, colour index 0 and the
// current position (0, 0). Returns kBitmapDone; kBitmapBadArgument when a side
// is below 1 or above kBitmapMaxSide; kBitmapNoMemory when the pels cannot be
// allocated. On failure `bm` is left empty (no pels, all sizes 0).
int BitmapCreate(Bitmap &bm, int32_t width, int32_t height);

// Frees the pels and leaves `bm` empty.
void BitmapRelease(Bitmap &bm);

// Sets the current colour from a colour code (-2 white, -1 black, 1 blue ... 15
// pale gray) as that colour's palette index. Returns kBitmapDone, or
// kBitmapBadArgument (colour unchanged) for a value that is no colour code.
int BitmapSetColour(Bitmap &bm, int32_t colourCode);

// Sets the current colour to a raw palette index (shades of the globe pass).
void BitmapSetIndex(Bitmap &bm, uint8_t index);

// Moves the current position to (x, y); draws nothing. Any position is allowed.
void BitmapMove(Bitmap &bm, int32_t x, int32_t y);

// Draws a one-pel-wide line in the current colour from the current position to
// (x, y), both ends included; a line to the current position draws that one
// pel. The current position becomes (x, y).
void BitmapLine(Bitmap &bm, int32_t x, int32_t y);

// Fills the box between the current position and the corner (x, y), both
// corners included, in the current colour. The current position is unchanged.
void BitmapBox(Bitmap &bm, int32_t x, int32_t y);

// The palette index at (x, y), or -1 outside the bitmap.
int BitmapPel(const Bitmap &bm, int32_t x, int32_t y);

// Copies `count` rows starting at row `firstRow` (upward) into `out`, rowBytes
// bytes per row, row firstRow first. Returns the number of rows copied, or
// kBitmapBadArgument (nothing copied) when the rows are not all inside the
// bitmap, count is below 1, or `out` is shorter than count x rowBytes.
int BitmapReadRows(const Bitmap &bm, int32_t firstRow, int32_t count, std::span<uint8_t> out);

// Overwrites `count` rows starting at row `firstRow` from `in`, laid out as
// BitmapReadRows produces them; the pad bytes of each row are kept 0. Returns
// the number of rows written, or kBitmapBadArgument (nothing written) on the
// same conditions as BitmapReadRows.
int BitmapWriteRows(Bitmap &bm, int32_t firstRow, int32_t count, std::span<const uint8_t> in);
