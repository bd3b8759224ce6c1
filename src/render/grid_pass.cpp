// The grid pass: meridians, parallels, polar circles and tropics as dotted
// lines on the overlay. Dots sit at fixed angular steps, projected with
// LL2PEL; the step widens as the globe gets smaller, and the dots of a parallel
// spread by 1/cos(latitude) so they lie about as far apart as on the equator.
#include "model/graphics_list.h"
#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "runtime/threads.h"
#include "geometry/fixed_trig.h"
#include "geometry/projection.h"
#include "render/passes.h"
#include "render/surfaces.h"

namespace {

// Below this radius no grid is drawn.
constexpr int32_t kMinGridRadius = 32;

struct GridPlotter {
    Bitmap &sprite;
    ViewSnapshot view;
    int32_t r;
};

// One dot at (longitude, latitude) when it lies on the visible hemisphere.
void PlotDot(GridPlotter &g, int32_t longitude, int32_t latitude) {
    DiscPoint p;
    if (LL2PEL(g.view, longitude, latitude, 0, p) != 0) return;
    BitmapMove(g.sprite, g.r + p.x, g.r + p.y);
    BitmapLine(g.sprite, g.r + p.x, g.r + p.y);
}

// Dots along the circle of `latitude`, every `longitudeStep` millidegrees.
void PlotCircle(GridPlotter &g, int32_t latitude, int32_t longitudeStep) {
    for (int32_t lon = -180000; lon < 180000; lon += longitudeStep)
        PlotDot(g, lon, latitude);
}

// cos1000(latitude), or 1 where the cosine is 0.
int32_t CircleCosine(int32_t latitude) {
    int32_t k = LCOS(latitude);
    return k == 0 ? 1 : k;
}

// Shows the overlay's new dots: at once on fresh surfaces, else once at the
// cycle's end.
void GridHalfDone(DrawState &ds) {
    if (ds.freshSurfaces) TransferRows(ds, drawSurfaces.d - 1, 0);
    ds.transferNeeded = true;
}

void DrawMeridians(DrawState &ds, GridPlotter &g, int32_t dotStep) {
    const RememberedSettings &m = ds.mem;
    if (!(m.gridLon10 || m.gridLon15 || m.gridLon30)) return;
    int32_t spacing = m.gridLon10 ? 10000 : m.gridLon15 ? 15000 : 30000;
    BitmapSetColour(g.sprite, m.GRIDCOLOR);
    bool drew = false;
    for (int32_t lat = 90000; lat >= -90000; lat -= dotStep * 1000) {
        if (drawInterrupt) break;
        drew = true;
        for (int32_t lon = -180000; lon < 180000; lon += spacing)
            PlotDot(g, lon, lat);
    }
    if (displaySettings.DIAG) DiagPrint("Meridians drawn\n");
    if (!drawInterrupt && drew) {
        GridHalfDone(ds);
        ds.flags.partlon = false;
    }
}

void DrawParallels(DrawState &ds, GridPlotter &g, int32_t dotStep) {
    const RememberedSettings &m = ds.mem;
    BitmapSetColour(g.sprite, m.GRIDCOLOR);
    bool drew = false;
    if (m.gridLat10 || m.gridLat15 || m.gridLat30 || m.gridLat90) {
        int32_t spacing = m.gridLat10 ? 10000 : m.gridLat15 ? 15000 : m.gridLat30 ? 30000 : 90000;
        for (int32_t lat = 90000; lat >= -90000; lat -= spacing) {
            if (drawInterrupt) break;
            drew = true;
            PlotCircle(g, lat, dotStep * 1000000 / CircleCosine(lat));
        }
        if (displaySettings.DIAG) DiagPrint("Parallels drawn\n");
    }

    int32_t circles[4];
    int count = 0;
    if (m.GRIDPOLAR) {
        circles[count++] = -66500;
        circles[count++] = 66500;
    }
    if (m.GRIDTROPIC) {
        circles[count++] = -23443;
        circles[count++] = 23443;
    }
    if (count > 0) drew = true;
    for (int i = 0; i < count && !drawInterrupt; i++)
        PlotCircle(g, circles[i], dotStep * 2500000 / CircleCosine(circles[i]));

    if (!drawInterrupt && drew) {
        GridHalfDone(ds);
        ds.flags.partlat = false;
        if (displaySettings.DIAG && count > 0) DiagPrint("Circles drawn\n");
    }
}

} // namespace

// Degrees between the dots of a grid line for a globe of diameter d.
int32_t GridDotStep(int32_t d) {
    return d >= 360 ? 1 : d >= 180 ? 2 : 5;
}

int GridPass(DrawState &ds) {
    const int32_t dotStep = GridDotStep(drawSurfaces.d);
    // Marks and lines go on top of the new grid.
    ds.flags.text = ds.flags.graphics = true;
    ClearMarksDrawn();
    ClearDrawListDrawn();
    int64_t start = MillisecondClock();
    ds.timedPassStartMs = start;

    GridPlotter g{drawSurfaces.sprite, SnapshotView(viewGeometry), ds.r};
    if (ds.flags.partlon && ds.r >= kMinGridRadius) DrawMeridians(ds, g, dotStep);
    if (drawInterrupt) return kPassInterrupted;
    if (ds.flags.partlat && ds.r >= kMinGridRadius) DrawParallels(ds, g, dotStep);
    if (drawInterrupt) return kPassInterrupted;
    if (displaySettings.DIAG)
        DiagPrint("Grid draw time: %lims\n", static_cast<long>(MillisecondClock() - start));
    return kPassComplete;
}
