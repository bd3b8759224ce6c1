// The pieces of the text pass that are worth reaching on their own: where a
// mark's text goes and the marker symbols.
#pragma once

#include <cstdint>

struct Bitmap;

// The baseline start of a text.
struct TextOrigin {
    int32_t x = 0;
    int32_t y = 0;
};

// Places a text `width` pels wide, with maximum ascender `ascender` and
// descender `descender`, for the point (px, py) of a globe of diameter `d`:
// offset by (offsetX, offsetY) pels from the point, or centred on it along an
// axis whose offset is kLabelCentred. A text that would run past the right
// edge is moved left (but starts at x 1 at the least); one whose ascender
// would reach the top row goes below the point (but its descender stays on
// the square).
TextOrigin PlaceText(int32_t px, int32_t py, int32_t offsetX, int32_t offsetY, int32_t width,
                     int32_t ascender, int32_t descender, int32_t d);

// Draws the marker `symbol` at (px, py) in the bitmap's current colour with
// single-pel lines: "!" or "'" one pel, "." a 3 x 3 plus, "+" a 5 x 5 plus, "x"
// a 5 x 5 cross, "X" a 9 x 9 cross; any other character nothing.
void DrawMarker(Bitmap &bm, char symbol, int32_t px, int32_t py);
