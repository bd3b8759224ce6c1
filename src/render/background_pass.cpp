// The background pass: when only the background colour changed, refill the
// pels of the globe square outside the disc instead of drawing the globe again.
#include <algorithm>
#include <mutex>

#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "runtime/threads.h"
#include "geometry/fixed_trig.h"
#include "platform/window_system.h"
#include "render/passes.h"
#include "render/surfaces.h"

int32_t DiscHalfWidth(const DrawState &ds, int32_t y) {
    return LSQRT(ds.rr1 - y * y);
}

// Learns the palette index of the remembered background colour by painting
// the mapper's corner pel with it and reading it back.
static uint8_t BackgroundIndex(const DrawState &ds) {
    DrawSurfaces &s = drawSurfaces;
    std::lock_guard<std::mutex> guard(surfaceMutex);
    BitmapSetColour(s.mapper, ds.mem.BACKCOLOR);
    BitmapMove(s.mapper, 0, 0);
    BitmapBox(s.mapper, 0, 0);
    BitmapReadRows(s.mapper, 0, 1, s.merge);
    return s.merge[0];
}

int BackgroundPass(DrawState &ds) {
    DrawSurfaces &s = drawSurfaces;
    const int32_t r = ds.r, d = s.d;
    const uint8_t back = BackgroundIndex(ds);
    for (int32_t y = r; y >= -r; y--) {
        int32_t h = DiscHalfWidth(ds, y);
        uint8_t *row = s.flatmap.data() + static_cast<std::size_t>(r + y) * s.rowBytes;
        std::fill(row, row + std::max(r - h, 0), back);
        if (r + h + 1 < d) std::fill(row + r + h + 1, row + d, back);
        if (drawInterrupt) return kPassInterrupted;
    }
    if (displaySettings.DIAG) DiagPrint("New map background done\n");
    TransferRows(ds, d - 1, ds.freshSurfaces || !ds.flags.Newgeog ? 0 : d - ds.resumeRows - 1);
    WsInvalidate();
    if (displaySettings.DIAG) DiagPrint("Partial background merged/drawn\n");
    ds.flags.Partback = false;
    return kPassComplete;
}
