// The graphics pass: the user's lines and tracks as great-circle segments on
// the overlay. The draw list is drawn incrementally (a line already on the
// overlay is skipped until the overlay is rebuilt); the track list is drawn
// whole every time. One pen runs through both lists in turn, so a track that
// begins with a line continues from the last point of the drawings.
#include "diag/diag_print.h"
#include "geometry/great_circle.h"
#include "geometry/projection.h"
#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "render/passes.h"
#include "render/surfaces.h"
#include "runtime/threads.h"

namespace {

// The point the next segment starts from.
struct Pen {
    int32_t longitude = 0;
    int32_t latitude = 0;
    DiscPoint projected; // exact, 1/32 pel, whether visible or not
};

struct SegmentPlotter {
    Bitmap &sprite;
    ViewSnapshot view;
    int32_t r;            // the centre's pel position
    int32_t scaledRadius; // LSQRT(r(r + 1) x 1024)
    bool diag;            // DIAG as the pass starts
};

// Walks one list: draws each line that is due (every line of the track list,
// the lines of the draw list not yet drawn) from the pen, and moves the pen
// to every entry's point.
void DrawPointList(SegmentPlotter &g, Pen &pen, PointList list) {
    const bool everyLine = list == PointList::Track;
    for (PointEntry *e = FirstPoint(list); e; e = NextPoint(*e)) {
        DiscPoint point;
        LL2PEL(g.view, e->longitude, e->latitude, 1, point);
        if (e->kind == kPointLine && (everyLine || !e->drawn)) {
            e->drawn = 1;
            BitmapSetColour(g.sprite, e->colour);
            DrawSegment(g.sprite, g.view, pen.projected, point, (pen.longitude + e->longitude) / 2,
                        (pen.latitude + e->latitude) / 2, g.r, g.scaledRadius, g.diag);
        }
        pen.longitude = e->longitude;
        pen.latitude = e->latitude;
        pen.projected = point;
    }
}

} // namespace

int GraphicsPass(DrawState &ds) {
    // Marks go on top of the lines again.
    ds.flags.text = true;
    ClearMarksDrawn();
    const int64_t start = MillisecondClock();
    ds.timedPassStartMs = start;
    ds.transferNeeded = true;

    SegmentPlotter g{drawSurfaces.sprite, SnapshotView(viewGeometry), ds.r, ds.scaledRadius,
                     displaySettings.DIAG != 0};
    Pen pen;
    LL2PEL(g.view, 0, 0, 1, pen.projected);
    DrawPointList(g, pen, PointList::Draw);
    DrawPointList(g, pen, PointList::Track);

    int result = kPassInterrupted;
    if (!drawInterrupt) {
        if (ds.freshSurfaces) TransferRows(ds, drawSurfaces.d - 1, 0);
        ds.flags.graphics = false;
        if (displaySettings.DIAG) DiagPrint("Graphics drawn\n");
        result = kPassComplete;
    }
    if (displaySettings.DIAG)
        DiagPrint("Graphics draw time: %lims\n", static_cast<long>(MillisecondClock() - start));
    return result;
}
