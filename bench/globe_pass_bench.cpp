// Speed of the globe pass at the largest radius (511, 822,000 pels), for each
// case of the light table, in an untilted view and one tilted by 45 degrees.
//
// The surfaces live in the headless window system, SHOWDRAW is off (so the
// pass transfers its rows once, at the end, as it does on screen) and the Sun
// stands where a fixed clock puts it. Reported per pass and per pel.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "earthmap/world_map.h"
#include "geometry/fixed_trig.h"
#include "geometry/projection.h"
#include "geometry/sun_position.h"
#include "model/display_settings.h"
#include "platform/headless_window.h"
#include "render/colour_setup.h"
#include "render/draw_state.h"
#include "render/passes.h"
#include "render/surfaces.h"
#include "runtime/threads.h"

namespace {

constexpr int32_t kRadius = 511;
constexpr int32_t kClientSide = 1100;

// 2024-06-21 08:00:00 UT: the Sun over about 60 E, so the terminator and the
// twilight band cross the front of the globe in both views.
int64_t FixedClock() {
    return 1718956800;
}

WorldBitmap world;

// The window, the world map, the clock and the settings every case shares.
void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    WsSetImplementation(HeadlessWindowSystem());
    HeadlessSetClientSize(kClientSide, kClientSide);
    displaySettings.clientWidth = kClientSide;
    displaySettings.clientHeight = kClientSide;
    if (UNPACKMAP(world) != UNPACK_DONE) {
        std::fprintf(stderr, "world map could not be unpacked\n");
        std::exit(1);
    }
    SetUniversalClock(&FixedClock);
    displaySettings.GMTOFFSET = 0;
    displaySettings.DAYOFFSET = 0;
    displaySettings.USEROFFSET = 0;
    displaySettings.SHOWDRAW = 0;
    displaySettings.DIAG = 0;
}

// Surfaces, colours and arrays of a globe of radius kRadius.
void PrepareGlobe(DrawState &ds) {
    ReleaseSurfaces();
    ds = DrawState();
    ds.world = &world;
    ds.r = kRadius;
    ds.rr1 = kRadius * (kRadius + 1);
    ds.rr1x1024 = ds.rr1 * 1024;
    ds.scaledRadius = LSQRT(ds.rr1x1024);
    viewGeometry.radius32 = 32 * kRadius;
    displaySettings.DIAMETER = 2 * kRadius + 1;
    if (CreateSurfaces(ds, 2 * kRadius + 1) != 0) {
        std::fprintf(stderr, "surfaces could not be created\n");
        std::exit(1);
    }
    SetUpColours(ds);
    drawSurfaces.merge.assign(drawSurfaces.rowBytes, 0);
    ClearOverlay(ds);
    drawSurfaces.errorArray.assign(6 * (2 * kRadius + 3), 0);
}

struct LightCase {
    bool sunlight, space, starlight, shading;
};

void BM_GlobePass(benchmark::State &state, LightCase light, int32_t viewLatitude) {
    SetUpOnce();
    static DrawState ds;
    PrepareGlobe(ds);
    ds.mem.SUNLIGHT = light.sunlight;
    ds.mem.SPACE = light.space;
    ds.mem.STARLIGHT = light.starlight;
    ds.mem.SHADING = light.shading;
    ds.mem.TWILIGHT = 6000;
    ds.mem.LANDCOLOR = COLOUR_GREEN;
    ds.mem.WATERCOLOR = COLOUR_BLUE;
    ds.mem.VIEWLAT = viewLatitude;
    ds.mem.VIEWLON = 0;
    ds.mem.zone = ZoneTimeOf(0, 0, 0);
    viewGeometry.centreLatitude = viewLatitude;
    viewGeometry.centreLongitude = 0;

    int64_t pels = 0;
    for (int32_t y = -kRadius; y <= kRadius; y++)
        pels += 2 * DiscHalfWidth(ds, y) + 1;

    for (auto _ : state) {
        ds.resumeRows = 0;
        drawInterrupt = 0;
        if (GlobePass(ds) != kPassComplete) state.SkipWithError("pass interrupted");
    }
    state.SetItemsProcessed(state.iterations() * pels);
    state.counters["time/pel"] = benchmark::Counter(static_cast<double>(pels),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

constexpr LightCase kFlat{false, false, false, false};
constexpr LightCase kShaded{false, false, false, true};
constexpr LightCase kSun{true, false, false, false};
constexpr LightCase kSunShaded{true, false, false, true};
constexpr LightCase kSunSpace{true, true, false, false};
constexpr LightCase kSunSpaceShaded{true, true, false, true};
constexpr LightCase kSunStarlight{true, true, true, false};
constexpr LightCase kSunStarlightShaded{true, true, true, true};

#define GLOBE_BENCH(name, light)                                                                   \
    BENCHMARK_CAPTURE(BM_GlobePass, name##_untilted, light, 0)                                     \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true);                                                              \
    BENCHMARK_CAPTURE(BM_GlobePass, name##_tilted45, light, 45000)                                 \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true)

GLOBE_BENCH(flat, kFlat);
GLOBE_BENCH(shaded, kShaded);
GLOBE_BENCH(sun, kSun);
GLOBE_BENCH(sun_shaded, kSunShaded);
GLOBE_BENCH(sun_space, kSunSpace);
GLOBE_BENCH(sun_space_shaded, kSunSpaceShaded);
GLOBE_BENCH(sun_starlight, kSunStarlight);
GLOBE_BENCH(sun_starlight_shaded, kSunStarlightShaded);

} // namespace
