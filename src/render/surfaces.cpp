// Drawing surfaces, row transfer and painting (see surfaces.h).
//
// The flatmap holds the globe and its background as palette indexes; the
// sprite holds grid, lines and marks on a pale gray ground. A transfer lays
// each sprite row over its flatmap row (pale gray lets the flatmap show),
// writes the result into the mapper bitmap and copies finished rows to the
// window. surfaceMutex is held for one row write or one copy at a time, so
// painting never waits for more than a row.
#include "render/surfaces.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "platform/standard_colours.h"
#include "platform/window_system.h"
#include "render/drawing_thread.h"
#include "runtime/threads.h"

DrawSurfaces drawSurfaces;

namespace {

// Progress copies under SHOWDRAW: at most one every this many milliseconds.
constexpr int64_t kProgressCopyMs = 166;

// The C library's error number for a failed bitmap operation, shown where a
// window system would show its own error code.
long ErrorNumber(int bitmapResult) {
    return bitmapResult == kBitmapNoMemory ? ENOMEM : EINVAL;
}

// Offsets of the globe square in the client window.
void SquareOffsets(int32_t d, int32_t &xOffset, int32_t &yOffset) {
    xOffset = (displaySettings.clientWidth - d) / 2;
    yOffset = (displaySettings.clientHeight - d) / 2;
}

// Copies mapper rows `bottom` to `top` (inclusive) to the window.
int CopyToWindow(const DrawSurfaces &s, int32_t top, int32_t bottom) {
    int32_t xOffset, yOffset;
    SquareOffsets(s.d, xOffset, yOffset);
    WsRect target{xOffset, yOffset + bottom, xOffset + s.d, yOffset + top + 1};
    std::lock_guard<std::mutex> guard(surfaceMutex);
    return WsCopyRows(s.mapper, 0, bottom, target);
}

// Lays `flat` under the transparent pels of the overlay row `merge` (d pels),
// eight pels at a time: a byte of the word is transparent when it is 0 after
// the exclusive or with the transparent index, found exactly (no carries
// between bytes) by adding 0x7F to its low seven bits.
void MergeRow(uint8_t *merge, const uint8_t *flat, int32_t d, uint8_t transparent) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t pattern = 0x0101010101010101ull * transparent;
    int32_t col = 0;
    for (; col + 8 <= d; col += 8) {
        uint64_t over, under;
        std::memcpy(&over, merge + col, 8);
        std::memcpy(&under, flat + col, 8);
        const uint64_t x = over ^ pattern;
        const uint64_t nonzero = ((x & kLow7) + kLow7) | x; // high bit: byte not 0
        const uint64_t take = ((~nonzero & ~kLow7) >> 7) * 0xFF;
        const uint64_t merged = (under & take) | (over & ~take);
        std::memcpy(merge + col, &merged, 8);
    }
    for (; col < d; col++)
        if (merge[col] == transparent) merge[col] = flat[col];
}

} // namespace

int64_t MillisecondClock() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int CreateSurfaces(DrawState &ds, int32_t d) {
    DrawSurfaces &s = drawSurfaces;
    assert(d >= 3 && d % 2 == 1);
    s.d = d;
    s.rowBytes = BitmapRowBytes(d);
    int rc;
    {
        std::lock_guard<std::mutex> guard(surfaceMutex);
        rc = BitmapCreate(s.mapper, d, d);
    }
    if (rc != kBitmapDone) {
        ReportDrawError("Error %lxx trying to create mapper bitmap", ErrorNumber(rc));
        return -1;
    }
    rc = BitmapCreate(s.sprite, d, d);
    if (rc != kBitmapDone) {
        ReportDrawError("Error %lxx trying to create sprite bitmap", ErrorNumber(rc));
        return -1;
    }
    ds.flags.Newsprite = true;

    {
        std::lock_guard<std::mutex> guard(surfaceMutex);
        BitmapSetColour(s.mapper, ds.mem.BACKCOLOR);
        BitmapMove(s.mapper, 0, 0);
        BitmapBox(s.mapper, d - 1, d - 1);
        s.mapperPublished = true;
    }
    {
        std::lock_guard<std::mutex> guard(surfaceMutex);
        int32_t width, height;
        WsClientSize(width, height);
        WsFillRect({0, 0, width, height}, ds.mem.BACKCOLOR);
    }
    ds.freshSurfaces = true;

    if (s.flatmap.empty()) {
        try {
            s.flatmap.assign(static_cast<std::size_t>(d) * s.rowBytes, 0);
        } catch (const std::bad_alloc &) {
            ReportDrawError("Not enough memory for flatmap array\n");
            return -1;
        }
    }
    {
        std::lock_guard<std::mutex> guard(surfaceMutex);
        rc = BitmapReadRows(s.mapper, 0, d, s.flatmap);
    }
    if (rc < 0) {
        ReportDrawError("Error %li from GpiQueryBitmapBits", ErrorNumber(rc));
        return -1;
    }
    ds.flags.Partback = false;
    ds.flags.drawn = true;
    return 0;
}

void ClearOverlay(DrawState &ds) {
    (void)ds;
    DrawSurfaces &s = drawSurfaces;
    BitmapSetColour(s.sprite, COLOUR_PALEGRAY);
    BitmapMove(s.sprite, 0, 0);
    BitmapBox(s.sprite, s.d - 1, s.d - 1);
    s.spritePublished = true;
    BitmapReadRows(s.sprite, 0, 1, s.merge);
    s.transparentIndex = s.merge[0];
}

int TransferRows(DrawState &ds, int32_t top, int32_t bottom) {
    (void)ds;
    DrawSurfaces &s = drawSurfaces;
    s.lastCopyMs = MillisecondClock();
    // Only rows that the surfaces and the flatmap both hold.
    const std::size_t flatRows = s.rowBytes > 0 ? s.flatmap.size() / s.rowBytes : 0;
    const int32_t rows = static_cast<int32_t>(std::min<std::size_t>(std::max(s.d, 0), flatRows));
    top = std::min(top, rows - 1);
    bottom = std::max(bottom, 0);
    int32_t pendingTop = top;
    if (top < bottom) return 0;
    for (int32_t row = top; row >= bottom; row--) {
        int rc = BitmapReadRows(s.sprite, row, 1, s.merge);
        if (rc < 0) {
            ReportDrawError("Error %lxx from GpiQueryBitmapBits on row %li", ErrorNumber(rc),
                            static_cast<long>(row));
            drawInterrupt = 1;
            return -1;
        }
        MergeRow(s.merge.data(), s.flatmap.data() + static_cast<std::size_t>(row) * s.rowBytes, s.d,
                 s.transparentIndex);
        {
            std::lock_guard<std::mutex> guard(surfaceMutex);
            rc = BitmapWriteRows(s.mapper, row, 1, s.merge);
        }
        if (rc < 0) {
            ReportDrawError("Error %lxx from GpiSetBitmapBits on row %li", ErrorNumber(rc),
                            static_cast<long>(row));
            drawInterrupt = 1;
            return -1;
        }
        // The clock is read only where it decides something.
        const bool showDraw = displaySettings.SHOWDRAW;
        const int64_t now = showDraw || row == bottom ? MillisecondClock() : s.lastCopyMs;
        const bool due = showDraw && (now - s.lastCopyMs > kProgressCopyMs || now < s.lastCopyMs);
        if (row == bottom || due) {
            s.lastCopyMs = now;
            if (CopyToWindow(s, pendingTop, row) != 0) drawInterrupt = 1;
            pendingTop = row - 1;
        }
        if (drawInterrupt) return 0;
    }
    return 0;
}

void ReleaseSurfaces() {
    DrawSurfaces &s = drawSurfaces;
    std::lock_guard<std::mutex> guard(surfaceMutex);
    s.mapperPublished = false;
    s.spritePublished = false;
    BitmapRelease(s.mapper);
    BitmapRelease(s.sprite);
    s.flatmap.clear();
    s.flatmap.shrink_to_fit();
    s.merge.clear();
    s.errorArray.clear();
    s.errorArray.shrink_to_fit();
    s.d = 0;
}

void PaintClient() {
    DrawSurfaces &s = drawSurfaces;
    std::lock_guard<std::mutex> guard(surfaceMutex);
    WsRect u;
    if (WsBeginPaint(u) != 0) return;
    int32_t width = displaySettings.clientWidth, height = displaySettings.clientHeight;
    int32_t d = displaySettings.DIAMETER;
    int32_t back = displaySettings.BACKCOLOR;
    if (s.mapperPublished && std::min(width, height) >= d && d != 0) {
        int32_t xOffset = (width - d) / 2, yOffset = (height - d) / 2;
        if (u.left < xOffset) {
            WsFillRect({u.left, u.bottom, xOffset, u.top}, back);
            u.left = xOffset;
        }
        if (xOffset + d < u.right) {
            WsFillRect({xOffset + d, u.bottom, u.right, u.top}, back);
            u.right = xOffset + d;
        }
        if (u.bottom < yOffset) {
            WsFillRect({u.left, u.bottom, u.right, yOffset}, back);
            u.bottom = yOffset;
        }
        if (yOffset + d < u.top) {
            WsFillRect({u.left, yOffset + d, u.right, u.top}, back);
            u.top = yOffset + d;
        }
        if (WsCopyRows(s.mapper, u.left - xOffset, u.bottom - yOffset, u) != 0)
            DiagPrint("Could not BitBlit to screen PS\n");
        else if (displaySettings.DIAG)
            DiagPrint("Painted to screen\n");
    } else {
        WsFillRect(u, back);
        if (displaySettings.DIAG) DiagPrint("Painted to fill screen\n");
    }
    WsEndPaint();
}
