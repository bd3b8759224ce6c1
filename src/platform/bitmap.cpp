// Indexed 8-bit bitmaps with clipped lines and boxes (see bitmap.h).
#include "platform/bitmap.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/standard_colours.h"

namespace {

// The coordinates are 64-bit so that BitmapLine's positions past the int32_t range compare without
// overflow.
bool Inside(const Bitmap &bm, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < bm.width && y < bm.height;
}

// Writes the current colour at (x, y), which must be inside.
void PutPel(Bitmap &bm, int64_t x, int64_t y) {
    assert(Inside(bm, x, y));
    // Rows are addressed by rowBytes, not by width, so the pad bytes at the end of each row are
    // never written here.
    bm.pels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bm.rowBytes) +
            static_cast<std::size_t>(x)] = bm.colour;
}

// True when rows firstRow .. firstRow + count - 1 all exist and `bytes` holds them.
bool RowsFit(const Bitmap &bm, int32_t firstRow, int32_t count, std::size_t bytes) {
    // The comparison is written as firstRow > height - count so that firstRow + count cannot
    // overflow. With height 10 and count 3, the last allowed firstRow is 7.
    if (count < 1 || firstRow < 0 || firstRow > bm.height - count) return false;
    return bytes >= static_cast<std::size_t>(count) * static_cast<std::size_t>(bm.rowBytes);
}

} // namespace

int BitmapCreate(Bitmap &bm, int32_t width, int32_t height) {
    // Releasing first means every failure path leaves the bitmap empty.
    BitmapRelease(bm);
    if (width < 1 || height < 1 || width > kBitmapMaxSide || height > kBitmapMaxSide)
        return kBitmapBadArgument;
    const int32_t rowBytes = BitmapRowBytes(width);
    try {
        bm.pels.assign(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc &) {
        BitmapRelease(bm);
        return kBitmapNoMemory;
    }
    bm.width = width;
    bm.height = height;
    bm.rowBytes = rowBytes;
    return kBitmapDone;
}

void BitmapRelease(Bitmap &bm) {
    // The swap returns the storage itself; clear() would keep the capacity.
    std::vector<uint8_t>().swap(bm.pels);
    bm.width = 0;
    bm.height = 0;
    bm.rowBytes = 0;
    bm.colour = 0;
    bm.currentX = 0;
    bm.currentY = 0;
}

int BitmapSetColour(Bitmap &bm, int32_t colourCode) {
    const int index = StandardColourIndex(colourCode);
    // A negative index marks a value that is no colour code.
    if (index < 0) return kBitmapBadArgument;
    bm.colour = static_cast<uint8_t>(index);
    return kBitmapDone;
}

void BitmapSetIndex(Bitmap &bm, uint8_t index) {
    bm.colour = index;
}

void BitmapMove(Bitmap &bm, int32_t x, int32_t y) {
    bm.currentX = x;
    bm.currentY = y;
}

// Bresenham's line over 64-bit coordinates, so that no end point can overflow
// the error terms; pels outside are skipped one by one. A line whose bounding
// box misses the bitmap is not walked at all.
void BitmapLine(Bitmap &bm, int32_t x, int32_t y) {
    int64_t px = bm.currentX, py = bm.currentY;
    const int64_t qx = x, qy = y;
    // The position moves to the end point even when nothing is drawn, so a chain of lines keeps
    // joining up.
    bm.currentX = x;
    bm.currentY = y;
    if (std::max(px, qx) < 0 || std::max(py, qy) < 0 || std::min(px, qx) >= bm.width ||
        std::min(py, qy) >= bm.height)
        return;

    // dy is kept negative so one error term serves both axes. For example, from (0,0) to (3,1) it
    // starts at err 2 and lights (0,0), (1,0), (2,1) and (3,1).
    const int64_t dx = std::llabs(qx - px), dy = -std::llabs(qy - py);
    const int64_t sx = px < qx ? 1 : -1, sy = py < qy ? 1 : -1;
    int64_t err = dx + dy;
    for (;;) {
        if (Inside(bm, px, py)) PutPel(bm, px, py);
        if (px == qx && py == qy) break;
        const int64_t twice = 2 * err;
        if (twice >= dy) {
            err += dy;
            px += sx;
        }
        if (twice <= dx) {
            err += dx;
            py += sy;
        }
    }
}

void BitmapBox(Bitmap &bm, int32_t x, int32_t y) {
    if (bm.width == 0) return;
    // The corners may come in any order. Clamping to the bitmap can leave left > right or bottom >
    // top when the box misses it entirely, and then the loops do nothing.
    const int32_t left = std::max(std::min(bm.currentX, x), 0);
    const int32_t right = std::min(std::max(bm.currentX, x), bm.width - 1);
    const int32_t bottom = std::max(std::min(bm.currentY, y), 0);
    const int32_t top = std::min(std::max(bm.currentY, y), bm.height - 1);
    for (int32_t row = bottom; row <= top; row++) {
        uint8_t *line = bm.pels.data() + static_cast<std::size_t>(row) * bm.rowBytes;
        for (int32_t col = left; col <= right; col++)
            line[col] = bm.colour;
    }
}

int BitmapPel(const Bitmap &bm, int32_t x, int32_t y) {
    if (!Inside(bm, x, y)) return -1;
    // The result is a palette index from 0 to 255, so -1 cannot be confused with one.
    return bm.pels[static_cast<std::size_t>(y) * bm.rowBytes + x];
}

int BitmapReadRows(const Bitmap &bm, int32_t firstRow, int32_t count, std::span<uint8_t> out) {
    if (!RowsFit(bm, firstRow, count, out.size())) return kBitmapBadArgument;
    // The pad bytes are copied too, since the row format matches the storage.
    const std::size_t bytes = static_cast<std::size_t>(count) * bm.rowBytes;
    std::memcpy(out.data(), bm.pels.data() + static_cast<std::size_t>(firstRow) * bm.rowBytes,
                bytes);
    return count;
}

int BitmapWriteRows(Bitmap &bm, int32_t firstRow, int32_t count, std::span<const uint8_t> in) {
    if (!RowsFit(bm, firstRow, count, in.size())) return kBitmapBadArgument;
    for (int32_t k = 0; k < count; k++) {
        const std::size_t from = static_cast<std::size_t>(k) * bm.rowBytes;
        const std::size_t to = static_cast<std::size_t>(firstRow + k) * bm.rowBytes;
        // Only `width` bytes are copied per row, so the pad bytes keep their 0 whatever `in` holds
        // there.
        std::memcpy(bm.pels.data() + to, in.data() + from, static_cast<std::size_t>(bm.width));
    }
    return count;
}
