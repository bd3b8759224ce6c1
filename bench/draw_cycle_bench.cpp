// Speed of whole drawing cycles at the largest globe: the first cycle of a
// run (surfaces, overlay, grid and globe), a new view on existing surfaces,
// and the timed refresh of a sunlit globe (the globe pass alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "earthmap/world_map.h"
#include "geometry/sun_position.h"
#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "platform/headless_window.h"
#include "render/drawing_thread.h"
#include "render/surfaces.h"
#include "runtime/threads.h"

namespace {

int64_t FixedClock() {
    return 1718956800;
}

WorldBitmap world;

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    WsSetImplementation(HeadlessWindowSystem());
    HeadlessSetClientSize(1023, 1023);
    if (UNPACKMAP(world) != UNPACK_DONE) {
        std::fprintf(stderr, "world map could not be unpacked\n");
        std::exit(1);
    }
    SetUniversalClock(&FixedClock);
    AssignStartupDefaults(displaySettings);
    displaySettings.clientWidth = 1023;
    displaySettings.clientHeight = 1023;
    displaySettings.GMTOFFSET = 0;
    displaySettings.DAYOFFSET = 0;
    displaySettings.SHOWDRAW = 0;
    displaySettings.IDLEDRAW = 0;
    displaySettings.SUNLIGHT = 1;
    displaySettings.SHADING = 1;
    displaySettings.TWILIGHT = 6000;
}

// The first cycle: new surfaces, overlay and grid, sunlit 3-D globe.
void BM_FirstCycle(benchmark::State &state) {
    SetUpOnce();
    DrawState ds;
    for (auto _ : state) {
        state.PauseTiming();
        ReleaseSurfaces();
        InitDrawState(ds, &world);
        displaySettings.DIAMETER = 0;
        redrawAll = 1;
        state.ResumeTiming();
        if (DrawCycle(ds) != 0) state.SkipWithError("cycle abandoned");
    }
}
BENCHMARK(BM_FirstCycle)->Unit(benchmark::kMillisecond);

// A new view on surfaces of the same size: overlay cleared, grid and globe.
void BM_NewViewCycle(benchmark::State &state) {
    SetUpOnce();
    DrawState ds;
    ReleaseSurfaces();
    InitDrawState(ds, &world);
    DrawCycle(ds);
    int32_t latitude = 0;
    for (auto _ : state) {
        latitude = latitude == 45000 ? 44000 : 45000;
        displaySettings.VIEWLAT = latitude;
        if (DrawCycle(ds) != 0) state.SkipWithError("cycle abandoned");
    }
    displaySettings.VIEWLAT = 0;
}
BENCHMARK(BM_NewViewCycle)->Unit(benchmark::kMillisecond);

// The timed refresh of a sunlit globe: nothing changed but the time.
void BM_SunlitRefreshCycle(benchmark::State &state) {
    SetUpOnce();
    DrawState ds;
    ReleaseSurfaces();
    InitDrawState(ds, &world);
    DrawCycle(ds);
    for (auto _ : state)
        if (DrawCycle(ds) != 0) state.SkipWithError("cycle abandoned");
}
BENCHMARK(BM_SunlitRefreshCycle)->Unit(benchmark::kMillisecond);

} // namespace
