// The drawing thread and its cycle (see drawing_thread.h).
//
// A cycle takes a consistent snapshot of the settings inside the critical
// section, compares it with the remembered values to set the work flags, then
// runs surfaces, background, grid and globe in that order. Abandoning a cycle
// undoes nothing: each pass clears its own flag only when it completes.
#include "render/drawing_thread.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "diag/diag_print.h"
#include "earthmap/world_map.h"
#include "geometry/fixed_trig.h"
#include "geometry/projection.h"
#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "platform/window_system.h"
#include "render/colour_setup.h"
#include "render/passes.h"
#include "render/surfaces.h"
#include "runtime/messages.h"
#include "runtime/threads.h"

namespace {

// DrawCycle returns kCycleDone (0) or kCycleAbandoned (1); errorText has one byte beyond
// kErrorTextMax for the terminating NUL of a 300-character message.
constexpr int kCycleDone = 0;
constexpr int kCycleAbandoned = 1;
constexpr std::size_t kErrorTextMax = 300;

// The error text handed to the window thread with UM_DRAWERROR; written only
// while errorPending is clear.
char errorText[kErrorTextMax + 1];

// Set to let the thread return at its next wake-up.
RelaxedAtomic<bool> endRequested{false};

// The grid switches of the settings, in the order the flags compare them.
struct GridSwitches {
    uint8_t lon10, lon15, lon30, lat10, lat15, lat30, lat90, polar, tropic;
};

// Reads the nine switches in GridSwitches' field order, so CompareGrid and the remembering in
// TakeSnapshot work from one reading.
GridSwitches CurrentGrid(const DisplaySettings &s) {
    return {s.gridLon10, s.gridLon15, s.gridLon30, s.gridLat10, s.gridLat15,
            s.gridLat30, s.gridLat90, s.GRIDPOLAR, s.GRIDTROPIC};
}

// Sets morelon/lesslon, morelat/lesslat from the grid switches and colour.
void CompareGrid(DrawState &ds, const GridSwitches &g, int32_t gridColour) {
    RememberedSettings &m = ds.mem;
    WorkFlags &f = ds.flags;
    // Any change of a longitude switch is either a removal or an addition. Lon30 counts as removed
    // only when no longitude switch is left on: remembered lon30 = 1 and now lon30 = 0 with lon10
    // = 1 gives anyLon true, so the change sets morelon.
    if (g.lon10 != m.gridLon10 || g.lon15 != m.gridLon15 || g.lon30 != m.gridLon30) {
        bool anyLon = g.lon10 || g.lon15 || g.lon30;
        if ((m.gridLon10 && !g.lon10) || (m.gridLon15 && !g.lon15) || (m.gridLon30 && !anyLon))
            f.lesslon = true;
        else
            f.morelon = true;
    }
    if (g.lat10 != m.gridLat10 || g.lat15 != m.gridLat15 || g.lat30 != m.gridLat30 ||
        g.lat90 != m.gridLat90 || g.polar != m.GRIDPOLAR || g.tropic != m.GRIDTROPIC) {
        // Likewise lat30 counts as removed only when lat10, lat15 and lat30 are all off, and lat90
        // only when those three and lat90 itself are off.
        bool anyOf3 = g.lat10 || g.lat15 || g.lat30;
        if ((m.gridLat10 && !g.lat10) || (m.gridLat15 && !g.lat15) || (m.gridLat30 && !anyOf3) ||
            (m.gridLat90 && !anyOf3 && !g.lat90) || (m.GRIDPOLAR && !g.polar) ||
            (m.GRIDTROPIC && !g.tropic))
            f.lesslat = true;
        else
            f.morelat = true;
    }
    // A new grid colour alone redraws every kind of line still switched on, as an addition; it can
    // set morelon beside a lesslon from above.
    if (gridColour != m.GRIDCOLOR) {
        if (g.lon10 || g.lon15 || g.lon30) f.morelon = true;
        if (g.lat10 || g.lat15 || g.lat30 || g.lat90 || g.polar || g.tropic) f.morelat = true;
    }
}

// The start of a cycle, inside the critical section: the snapshot of the
// settings and the decisions of what must be redone, taken together so that
// no change made meanwhile is half seen. Returns the new diameter.
int32_t TakeSnapshot(DrawState &ds) {
    DisplaySettings &s = displaySettings;
    RememberedSettings &m = ds.mem;
    WorkFlags &f = ds.flags;
    // The guard holds the critical section until return, so every read of displaySettings and of
    // the shared globals below, and the clearing of drawInterrupt, happen inside it.
    CriticalSectionGuard critical;

    int32_t newDiameter = GlobeDiameter(s.clientWidth, s.clientHeight, s.MARGIN);
    int32_t drawnDiameter = s.DIAMETER;
    // A size change is also forced when nothing has been drawn (DIAMETER 0) or no picture has been
    // published yet.
    f.Newsize = drawnDiameter != newDiameter || drawnDiameter == 0 || !drawSurfaces.mapperPublished;

    GridSwitches grid = CurrentGrid(s);
    int32_t gridColour = s.GRIDCOLOR;
    CompareGrid(ds, grid, gridColour);

    int32_t marks = MARKS, lines = lineCount;
    uint8_t markers = s.MARKERS, labels = s.LABELS, graphics = s.GRAPHICS, clocks = s.CLOCKS;
    uint8_t clockCivil = s.CLOCKCIVIL, clockDay = s.CLOCKDAY;
    // The overlay is cleared and rebuilt for any removal, any change of the clock settings, an
    // overlayCleared request, or clocks shown with clock marks present, which therefore rebuilds
    // it every cycle.
    bool rebuildOverlay = f.lesslon || f.lesslat || (m.MARKERS && !markers) ||
                          (m.LABELS && !labels) || (m.GRAPHICS && !graphics) ||
                          clocks != m.CLOCKS || clockCivil != m.CLOCKCIVIL ||
                          clockDay != m.CLOCKDAY || (CLOCKMARKS > 0 && clocks) || overlayCleared;
    if (rebuildOverlay) {
        f.Newsprite = true;
        overlayCleared = 0;
    } else {
        // Only additions reach here; the part flags are set and never cleared in this function, so
        // work left by an abandoned cycle stays pending.
        if (f.morelon) f.partlon = true;
        if (f.morelat) f.partlat = true;
        if (marks != m.MARKS || markers != m.MARKERS || labels != m.LABELS) f.text = true;
        if (graphics != m.GRAPHICS || lines != m.lineCount) f.graphics = true;
    }

    // The remembered values are updated before any pass runs; from here on the work flags alone
    // record what is still to be drawn.
    m.MARKS = marks;
    m.MARKERS = markers;
    m.LABELS = labels;
    m.CLOCKS = clocks;
    m.lineCount = lines;
    m.GRAPHICS = graphics;
    m.gridLon10 = grid.lon10;
    m.gridLon15 = grid.lon15;
    m.gridLon30 = grid.lon30;
    m.gridLat10 = grid.lat10;
    m.gridLat15 = grid.lat15;
    m.gridLat30 = grid.lat30;
    m.gridLat90 = grid.lat90;
    m.GRIDPOLAR = grid.polar;
    m.GRIDTROPIC = grid.tropic;
    m.GRIDCOLOR = gridColour;
    int32_t back = s.BACKCOLOR;
    // A new background colour only sets Partback; BackgroundPass clears it when it completes.
    if (back != m.BACKCOLOR) {
        f.Partback = true;
        m.BACKCOLOR = back;
    }

    int32_t viewLat = s.VIEWLAT, viewLon = s.VIEWLON;
    uint8_t sunlight = s.SUNLIGHT, shading = s.SHADING, space = s.SPACE, starlight = s.STARLIGHT;
    int32_t twilight = s.TWILIGHT, land = s.LANDCOLOR, water = s.WATERCOLOR;
    const ZoneTime zone = ZoneTimeOf(s.GMTOFFSET, s.DAYOFFSET, s.USEROFFSET);
    // A new size, a new view centre or redrawAll redraws everything from the top globe row,
    // overlay included; the view geometry the passes read is set here, still inside the critical
    // section.
    if (f.Newsize || viewLon != m.VIEWLON || viewLat != m.VIEWLAT || redrawAll) {
        f.drawn = f.Newgeog = f.Newsprite = true;
        ds.resumeRows = 0;
        m.VIEWLON = viewLon;
        m.VIEWLAT = viewLat;
        viewGeometry.centreLongitude = viewLon;
        viewGeometry.centreLatitude = viewLat;
        redrawAll = 0;
    } else if (shading != m.SHADING || sunlight != m.SUNLIGHT || twilight != m.TWILIGHT ||
               space != m.SPACE || starlight != m.STARLIGHT || land != m.LANDCOLOR ||
               water != m.WATERCOLOR || zone.timeBasis != m.zone.timeBasis) {
        f.drawn = true;
        ds.resumeRows = 0;
    }
    m.SUNLIGHT = sunlight;
    m.SHADING = shading;
    m.SPACE = space;
    m.STARLIGHT = starlight;
    m.TWILIGHT = twilight;
    m.LANDCOLOR = land;
    m.WATERCOLOR = water;
    m.zone = zone;
    m.CLOCKCIVIL = clockCivil;
    m.CLOCKDAY = clockDay;
    // With SUNLIGHT on, every cycle redraws the globe.
    if (sunlight) f.drawn = true;

    // Cleared after every value has been read, so an interrupt raised before this point is covered
    // by this snapshot, and one raised later abandons this cycle's passes.
    drawInterrupt = 0;
    return newDiameter;
}

void TraceFlags(const DrawState &ds) {
    const WorkFlags &f = ds.flags;
    DiagPrint("More lon/lat, less lon/lat: %i%i %i%i\n", f.morelon, f.morelat, f.lesslon,
              f.lesslat);
    DiagPrint("Newsize/Newsprite/Newgeog: %i%i%i\n", f.Newsize, f.Newsprite, f.Newgeog);
    DiagPrint("Partback/partlat/lon/text/graphics/drawn: %i%i%i%i%i%i\n", f.Partback, f.partlat,
              f.partlon, f.text, f.graphics, f.drawn);
    DiagPrint("Sun, Space, 3-D: %i%i%i\n", ds.mem.SUNLIGHT, ds.mem.SPACE, ds.mem.SHADING);
}

// A new diameter: the projection and what depends on the size. Returns false
// when the globe would have no pels.
bool TakeNewSize(DrawState &ds, int32_t newDiameter) {
    // The radius is capped at 511. Example: newDiameter 801 gives r = 400 and DIAMETER 801; 2
    // gives r = 0 and is refused.
    int32_t r = std::min((newDiameter - 1) / 2, 511);
    if (r < 1) {
        ReportDrawError("Globe radius would be zero pels");
        displaySettings.DIAMETER = 0;
        return false;
    }
    // DIAMETER is always odd, 2r + 1, so the centre pel is column r.
    displaySettings.DIAMETER = 2 * r + 1;
    ds.r = r;
    ds.rr1 = r * (r + 1);
    ds.rr1x1024 = ds.rr1 * 1024;
    ds.scaledRadius = LSQRT(ds.rr1x1024);
    viewGeometry.radius32 = 32 * r;
    if (displaySettings.DIAG)
        DiagPrint("Newdiam, diameter %i %i\n", newDiameter, int32_t(displaySettings.DIAMETER));
    // With the surfaces released, PrepareSurfaces finds the mapper empty and creates new ones at
    // the new diameter.
    ReleaseSurfaces();
    if (displaySettings.DIAG) DiagPrint("New size: all cleared\n");
    return true;
}

// Allocates `array` with `count` zeroed elements unless it exists.
template <typename T>
bool EnsureArray(std::vector<T> &array, std::size_t count) {
    // A non-empty array is kept as it is, whatever `count` asks for.
    if (!array.empty()) return true;
    try {
        // Allocation failure is caught so that the caller can report it and abandon the cycle.
        array.assign(count, T());
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// Makes ready what the passes draw on: surfaces, colours, the row arrays and
// the overlay. False: abandon the cycle.
bool PrepareSurfaces(DrawState &ds) {
    DrawSurfaces &s = drawSurfaces;
    int32_t d = displaySettings.DIAMETER;
    if (s.mapper.pels.empty() && CreateSurfaces(ds, d) != 0) return false;
    // Done once per run; the flag is also set inside SetUpColours.
    if (!ds.coloursSetUp) {
        SetUpColours(ds);
        ds.coloursSetUp = true;
    }
    if (!EnsureArray(s.merge, static_cast<std::size_t>(s.rowBytes))) {
        ReportDrawError("Not enough memory for merge array");
        return false;
    }
    // Clearing the overlay loses all of it, so each overlay part is flagged to be drawn again.
    if (ds.flags.Newsprite) {
        ClearOverlay(ds);
        ds.flags.partlon = ds.flags.partlat = ds.flags.text = ds.flags.graphics = true;
        ds.flags.Newsprite = false;
    }
    if (drawInterrupt) return false;
    // Example: r = 400 needs 6 x 803 = 4818 shares; GlobePass refuses to draw when the array is
    // too small for its three dithering channels.
    if (!EnsureArray(s.errorArray, static_cast<std::size_t>(6 * (2 * ds.r + 3)))) {
        ReportDrawError("Not enough memory for error array");
        return false;
    }
    if (drawInterrupt) return false;
    // Regular priority for the overlay; DrawCycle may lower it to idle time before the globe pass.
    SetDrawPriority(DrawPriority::Regular);
    return true;
}

// The overlay passes (background, grid, graphics, text) and the transfer of
// what they drew to the window.
bool RunOverlayPasses(DrawState &ds) {
    if (ds.flags.Partback) {
        BackgroundPass(ds);
        if (drawInterrupt) return false;
    }
    // The grid, graphics and text passes set transferNeeded when they draw something.
    ds.transferNeeded = false;
    if (ds.flags.partlon || ds.flags.partlat) {
        GridPass(ds);
        if (drawInterrupt) return false;
    }
    if (ds.flags.graphics && AnyPoints() && displaySettings.DIAMETER > 64 && ds.mem.GRAPHICS)
        GraphicsPass(ds);
    const RememberedSettings &m = ds.mem;
    if (ds.flags.text && FirstMark() != nullptr && displaySettings.DIAMETER > 64 &&
        (m.LABELS || m.MARKERS || m.CLOCKS))
        TextPass(ds);
    // The first cycle on new surfaces drops the overlay transfer, showing no rows here.
    if (ds.freshSurfaces) {
        ds.freshSurfaces = false;
        if (drawInterrupt) return false;
        ds.transferNeeded = false;
    }
    if (ds.transferNeeded) {
        int32_t d = drawSurfaces.d;
        // With d = 801 and resumeRows = 100, a new view shows rows 800 down to 700 only; otherwise
        // rows d - 1 down to 0.
        TransferRows(ds, d - 1, ds.flags.Newgeog ? d - ds.resumeRows - 1 : 0);
    }
    return !drawInterrupt;
}

} // namespace

// MARGIN is taken in 1/100000 of the smaller side, once per side. Example: 800 x 600 with MARGIN
// 5000 gives 600 - 2 x 30 = 540, made odd as 539; a size of 0 gives -1, clamped to 0.
int32_t GlobeDiameter(int32_t clientWidth, int32_t clientHeight, int32_t margin) {
    int64_t size = std::min(clientWidth, clientHeight);
    if (size >= 1023) size = 1023;
    int64_t diameter = size - 2 * (static_cast<int64_t>(margin) * size / 100000);
    if (diameter % 2 == 0) diameter--;
    if (diameter < 0) diameter = 0;
    return static_cast<int32_t>(diameter);
}

void InitDrawState(DrawState &ds, const WorldBitmap *world) {
    ds = DrawState();
    ds.world = world;
    RememberedSettings &m = ds.mem;
    // NO_VALUE makes the first cycle see a new view; the colours and clock settings come from the
    // current settings, so the first cycle does not treat them as changed.
    m.VIEWLAT = NO_VALUE;
    m.VIEWLON = NO_VALUE;
    m.CLOCKCIVIL = displaySettings.CLOCKCIVIL;
    m.CLOCKDAY = displaySettings.CLOCKDAY;
    m.BACKCOLOR = displaySettings.BACKCOLOR;
    m.LANDCOLOR = displaySettings.LANDCOLOR;
    m.WATERCOLOR = displaySettings.WATERCOLOR;
}

int DrawCycle(DrawState &ds) {
    // Entries removed from the graphics list since the last cycle: no pass
    // runs between cycles, so none can hold one any more.
    FreeRetiredGraphics();
    WorkFlags &f = ds.flags;
    // These five flags are recomputed every cycle; all other flags persist across abandoned
    // cycles.
    f.Newsize = f.morelon = f.lesslon = f.morelat = f.lesslat = false;

    int32_t newDiameter = TakeSnapshot(ds);
    if (displaySettings.DIAG) TraceFlags(ds);
    if (f.Newsize && !TakeNewSize(ds, newDiameter)) return kCycleAbandoned;
    if (!PrepareSurfaces(ds)) return kCycleAbandoned;
    if (!RunOverlayPasses(ds)) return kCycleAbandoned;

    // Only the globe pass runs at idle priority when IDLEDRAW is on.
    if (displaySettings.IDLEDRAW) SetDrawPriority(DrawPriority::IdleTime);
    if (drawInterrupt) return kCycleAbandoned;
    if (f.drawn) GlobePass(ds);
    if (drawInterrupt) return kCycleAbandoned;

    if (displaySettings.DIAG)
        DiagPrint("Globe draw time: %lims\n",
                  static_cast<long>(MillisecondClock() - ds.timedPassStartMs));
    // Reached only when no interrupt was seen, so Newgeog, drawn and resumeRows are reset only
    // after a completed cycle.
    f.Newgeog = f.drawn = false;
    ds.resumeRows = 0;
    WsPostMessage(UM_DRAWDONE, 0, 0);
    return kCycleDone;
}

void DrawingThread() {
    RegisterDrawingThread();
    // Static so the map and state live beyond this frame; the unpack result is acted on only after
    // drawGo, so a failure is posted once the window thread is ready.
    static WorldBitmap world;
    int unpacked = UNPACKMAP(world, displaySettings.DIAG != 0);
    PostEvent(drawReady);
    WaitEvent(drawGo);
    if (unpacked != UNPACK_DONE) {
        WsPostMessage(UM_NOMAP, 0, 0);
        return;
    }
    static DrawState ds;
    InitDrawState(ds, &world);
    for (;;) {
        if (drawInterrupt && displaySettings.DIAG) DiagPrint("Interrupt!\n");
        WaitEvent(drawRequest);
        // Reset on waking, before the cycle takes its snapshot, so a request posted during the
        // cycle wakes the next one.
        ResetEvent(drawRequest);
        if (endRequested) return;
        DrawCycle(ds);
    }
}

void EndDrawingThread() {
    // endRequested is set before the event is posted, so the woken thread returns instead of
    // running a cycle.
    endRequested = true;
    drawInterrupt = 1;
    PostEvent(drawRequest);
}

void ReportDrawError(const char *format, ...) {
    // While an error is still pending, every further report is dropped, not queued.
    if (errorPending.load(std::memory_order_acquire)) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // On a formatting failure nothing is reported and errorPending stays clear.
    if (n < 0) return;
    // Set before errorText is written and posted; errorText is written only while this is clear.
    errorPending.store(1, std::memory_order_relaxed);
    std::size_t length = std::min(std::strlen(buffer), kErrorTextMax);
    std::memcpy(errorText, buffer, length);
    errorText[length] = '\0';
    if (displaySettings.DIAG) DiagPrint("=> %s\n", errorText);
    // The message carries a pointer to the static buffer, not a copy.
    WsPostMessage(UM_DRAWERROR, reinterpret_cast<intptr_t>(errorText), 0);
}

const char *DrawErrorText() {
    return errorText;
}
