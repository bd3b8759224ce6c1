// The globe pass: every pel of the globe disc, from the world map, the view,
// the light and the shade tables, into the flatmap.
//
// Rows run from the top of the disc down. Each pel is turned back into the
// point of the Earth it shows with the orthographic inversion (depth z32, the
// radius m of the point's parallel, its latitude, its longitude relative to the
// view centre), lit by the light table at its light cosine, and given a palette
// index of the land or water shade table, dithered where the level is not one
// of the two solid steps. Pels right of the centre column reuse the depth,
// parallel and latitude of their mirror pel on the left; an untilted view
// computes parallel and latitude once per row. Finished rows go to the screen
// in batches, so an interrupted pass can resume below the rows shown.
//
// The square root is warm-started from its previous result, so which of two
// neighbouring roots it returns depends on the order of the calls; the pass
// makes its calls in a fixed order (row half-width, row parallel, then per pel
// depth and parallel), and so does the random sequence of the dithering (one
// draw per dithered pel, left to right).
#include "render/globe_pass.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <span>

#include "commands/values.h"
#include "diag/diag_print.h"
#include "earthmap/colour_tables.h"
#include "frame/display_settings.h"
#include "frame/threads.h"
#include "geometry/fixed_trig.h"
#include "geometry/projection.h"
#include "geometry/sun_position.h"
#include "render/colour_setup.h"
#include "render/passes.h"
#include "render/surfaces.h"

namespace {

// Largest radius the pass draws; the caches hold one entry per |x|.
constexpr int32_t kMaxRadius = 511;
// Largest magnitude of a light cosine (x 1024).
constexpr int32_t kLightCosLimit = 1024;
// With SHOWDRAW on, rows are shown in batches at least this many ms apart.
constexpr int64_t kBatchMs = 100;

// Out-of-range light cosines met with DIAG on (drawing thread only).
int32_t lightCosComplaints = 0;

// The seven parameters of a light table: the ramp from (cLo, vLo) to (cHi,
// vHi), used between the cut-offs tLo and tHi, with wLo below and wHi above.
struct LightRamp {
    int32_t cLo, cHi, vLo, vHi, tLo, tHi, wLo, wHi;
};

LightRamp RampFor(const GlobeLighting &l) {
    if (!l.sunlight) {
        if (!l.shading) return {-256, 256, 35, 255, -256, -257, 35, 255};
        return {-256, 256, 35, 255, -256, 256, 35, 255};
    }
    const int32_t s18 = AstronomicalTwilightStep();
    const int32_t stw = TwilightStep(l.twilight);
    if (!l.shading) {
        if (l.space) return {s18, -1, 30, 200, stw, -1, 0, 255};
        return {s18, -1, 160, 200, stw, -1, 127, 255};
    }
    if (l.space) return {s18, 256, 0, 255, stw, 256, 0, 255};
    return {s18, 256, 127, 255, stw, 256, 63, 255};
}

// Everything one pass keeps fixed, and the per-column caches of a row.
struct GlobeRun {
    GlobeLighting light;
    bool tilted = false; // view latitude not 0
    bool depth = false;  // depth needed: tilted, or a light is used
    bool lit = false;    // a light is used (SUNLIGHT or SHADING)
    int32_t r = 0, rr1 = 0, rr1x1024 = 0, scaledRadius = 0;
    int32_t lx = 0, ly = 0, lz = 0; // light vector, 1/32 pel, disc frame
    int32_t cV = 1000, sV = 0;      // cosine and sine of the view latitude
    int32_t viewLongitude = 0;
    LightTable lightTable{};
    bool landGray = false, waterGray = false;
    int32_t darkest = 0;
    int32_t starlightLevel = 0;
    DitherChannel land, water, starlight;
    const uint8_t *world = nullptr;
    std::array<int32_t, kMaxRadius + 1> depthCache{};
    std::array<int32_t, kMaxRadius + 1> parallelCache{};
    std::array<int32_t, kMaxRadius + 1> latitudeCache{};
};

// Reports an out-of-range light cosine (DIAG on).
void ComplainLightCos(const GlobeRun &run, int32_t lightCos, int32_t x, int32_t y, int32_t z32) {
    if (lightCosComplaints < INT32_MAX) lightCosComplaints++;
    const int32_t n = lightCosComplaints;
    if (n <= 10) DiagPrint("Out of range LIGHTCOS: %i\n", lightCos);
    if (n == 10) DiagPrint("*** 10+ Out of range LIGHTCOS ***\n");
    if (n < 5) {
        DiagPrint("x, y: %i %i\n", x, y);
        DiagPrint("x32, y32, z32: %i %i %i\n", 32 * x, 32 * y, z32);
        DiagPrint("r, r2, r2x: %i %li %li\n", run.r, static_cast<long>(run.r) * run.r,
                  static_cast<long>(run.rr1));
        DiagPrint("lx, ly, lz: %li %li %li\n", static_cast<long>(run.lx), static_cast<long>(run.ly),
                  static_cast<long>(run.lz));
    }
}

// The light level (0..255) of pel (x, y) at depth z32.
int32_t LightLevel(const GlobeRun &run, int32_t x, int32_t y, int32_t z32) {
    const int64_t dot = int64_t{32} * y * run.ly + int64_t{32} * x * run.lx + int64_t{z32} * run.lz;
    int32_t lightCos = static_cast<int32_t>(dot / run.rr1);
    if (lightCos > kLightCosLimit || lightCos < -kLightCosLimit) {
        if (displaySettings.DIAG) ComplainLightCos(run, lightCos, x, y, z32);
        lightCos = std::clamp(lightCos, -kLightCosLimit, kLightCosLimit);
    }
    return run.lightTable[lightCos / 4 + kLightCosSteps];
}

// Step 1 of the set-up: the light vector, and the lighting actually used.
void SetUpLight(GlobeRun &run, const DrawState &ds, const ViewSnapshot &view) {
    GlobeLighting remembered{ds.mem.SUNLIGHT != 0, ds.mem.SPACE != 0, ds.mem.STARLIGHT != 0,
                             ds.mem.SHADING != 0, ds.mem.TWILIGHT};
    int32_t sunLatitude = NO_VALUE, sunLongitude = NO_VALUE;
    bool sunKnown = false;
    if (remembered.sunlight) {
        SUNPOS(ds.mem.timeBasis, sunLatitude, sunLongitude);
        sunKnown = sunLatitude != NO_VALUE && sunLongitude != NO_VALUE;
        if (!sunKnown && displaySettings.DIAG)
            DiagPrint("Sun position unknown without a time zone: globe lit without the Sun\n");
    }
    run.light = EffectiveLighting(remembered, sunKnown);
    run.lit = run.light.sunlight || run.light.shading;

    const int32_t r = run.r;
    if (run.light.sunlight) {
        if (displaySettings.DIAG)
            DiagPrint("Sun latitude/longitude: %s %s\n", FormatThousandths(sunLatitude).c_str(),
                      FormatThousandths(sunLongitude).c_str());
        DiscPoint sun;
        LL2PEL(view, sunLongitude, sunLatitude, 1, sun);
        run.lx = sun.x;
        run.ly = sun.y;
        run.lz = sun.z;
    } else if (run.light.shading) {
        run.lx = -1824 * r / 100;
        run.ly = 2144 * r / 100;
        run.lz = LSQRT(run.rr1x1024 - run.lx * run.lx - run.ly * run.ly);
    }
}

// Step 2 of the set-up: the three dithering channels on the error array.
void SetUpChannels(GlobeRun &run, const DrawState &ds) {
    const ColourTables &tables = colourSetup.tables;
    const std::span<const int32_t> brightness(colourSetup.brightness);
    const std::span<int32_t> errors(drawSurfaces.errorArray);
    const std::size_t rows = 2 * DitherRowLength(run.r);
    assert(errors.size() >= 3 * rows);

    // A colour code without a table of its own (none is ever set) draws white.
    ShadeTable landTable = tables.shades[HUE_WHITE], waterTable = landTable;
    int32_t landSteps = tables.stepCounts[HUE_WHITE], waterSteps = landSteps;
    SHADETABLE(ds.mem.LANDCOLOR, tables, landTable, landSteps);
    SHADETABLE(ds.mem.WATERCOLOR, tables, waterTable, waterSteps);
    const int32_t whiteSteps = tables.stepCounts[HUE_WHITE];
    DitherChannelSetUp(run.land, landTable, landSteps, brightness, errors.subspan(0, rows), run.r);
    DitherChannelSetUp(run.water, waterTable, waterSteps, brightness, errors.subspan(rows, rows),
                       run.r);
    DitherChannelSetUp(run.starlight, tables.shades[HUE_WHITE], whiteSteps, brightness,
                       errors.subspan(2 * rows, rows), run.r);
    if (displaySettings.DIAG && displaySettings.TEST)
        DiagPrint("RandRGBW: %i %i %i %i\n", NoiseRange(tables.stepCounts[HUE_RED]),
                  run.land.noiseRange, run.water.noiseRange, run.starlight.noiseRange);

    run.landGray = ds.mem.LANDCOLOR == COLOUR_GRAY;
    run.waterGray = ds.mem.WATERCOLOR == COLOUR_GRAY;
    run.darkest = DarkestColourIndex(colourSetup);
    run.starlightLevel = colourSetup.starlightLevel;
}

// The palette index of a land pel at x of light level `level`.
int32_t LandIndex(GlobeRun &run, int32_t x, int32_t level) {
    int32_t index;
    if (level <= 0) {
        index = run.darkest;
    } else {
        const int32_t t = run.landGray ? level / 2 : level;
        if (t == 255)
            index = run.land.shades[127];
        else if (t == 127 && !run.light.shading)
            index = run.land.shades[63];
        else
            index = DitherPick(run.land, x, t);
    }
    if (index == run.darkest && run.light.starlight)
        index = DitherPick(run.starlight, x, run.starlightLevel);
    return index;
}

// The palette index of a water pel at x of light level `level`.
int32_t WaterIndex(GlobeRun &run, int32_t x, int32_t level) {
    const int32_t o = run.waterGray ? level / 2 : level;
    if (o == 255) return run.water.shades[127];
    if (o == 127 && !run.light.shading) return run.water.shades[63];
    if (o <= 0) return run.darkest;
    return DitherPick(run.water, x, o);
}

// Computes row y (half-width w) into `row` (the flatmap row, column r + x).
void DrawRow(GlobeRun &run, int32_t y, int32_t w, uint8_t *row) {
    const int32_t r = run.r, y32 = 32 * y;
    int32_t m = 0, latitude = 0;
    if (!run.tilted) {
        m = LSQRT((run.rr1 - y * y) * 1024);
        latitude = 90000 - LACOS(y * 1000 / r);
    }
    for (int32_t x = -w; x <= w; x++) {
        const int32_t x32 = 32 * x;
        int32_t z32 = 0;
        if (run.depth) {
            if (x <= 0) {
                z32 = LSQRT((run.rr1 - y * y - x * x) * 1024);
                run.depthCache[-x] = z32;
            } else {
                z32 = run.depthCache[x];
            }
        }
        const int32_t level = run.lit ? LightLevel(run, x, y, z32) : 255;

        int32_t Z = 0;
        if (run.tilted) {
            Z = run.cV * z32 - run.sV * y32;
            if (x <= 0) {
                const int32_t y1000 = run.sV * z32 + run.cV * y32;
                const int32_t Y = y1000 / 1000;
                m = LSQRT(run.rr1x1024 - Y * Y);
                if (std::abs(m) < std::abs(Y)) {
                    latitude = LACOS(m * 1000 / run.scaledRadius);
                    if (Y < 0) latitude = -latitude;
                } else {
                    latitude = 90000 - LACOS(y1000 / run.scaledRadius);
                }
                run.parallelCache[-x] = m;
                run.latitudeCache[-x] = latitude;
            } else {
                m = run.parallelCache[x];
                latitude = run.latitudeCache[x];
            }
        }

        if (level <= 0 && run.light.space && !run.light.starlight) {
            row[r + x] = static_cast<uint8_t>(run.darkest);
            continue;
        }

        int32_t rel = 0;
        if (m != 0) {
            if (run.tilted && std::abs(Z) < std::abs(1000 * x32)) {
                rel = LACOS(Z / m);
                if (x < 0) rel = -rel;
            } else {
                rel = 90000 - LACOS(1000 * x32 / m);
                if (Z < 0) {
                    rel = 180000 - rel;
                    if (rel > 180000) rel -= 360000;
                }
            }
        }
        int32_t longitude = rel + run.viewLongitude;
        if (longitude > 180000) longitude -= 360000;
        if (longitude < -180000) longitude += 360000;

        const MapSample sample = MapSampleAt(longitude, latitude);
        const uint8_t byte =
            run.world[static_cast<std::size_t>(sample.row) * WORLD_ROW_BYTES + sample.column / 8];
        const bool land = (byte >> (7 - sample.column % 8)) & 1;
        const int32_t index = land ? LandIndex(run, x, level) : WaterIndex(run, x, level);
        assert(index >= 0 && index < MAX_COLOURS);
        row[r + x] = static_cast<uint8_t>(index);
    }
}

} // namespace

GlobeLighting EffectiveLighting(const GlobeLighting &remembered, bool sunKnown) {
    GlobeLighting l = remembered;
    if (l.sunlight && !sunKnown) l.sunlight = l.space = l.starlight = false;
    return l;
}

int32_t AstronomicalTwilightStep() {
    return LCOS(108000) * 256 / 1000;
}

int32_t TwilightStep(int32_t twilight) {
    return LCOS(twilight + 90000) * 256 / 1000;
}

void BuildLightTable(const GlobeLighting &lighting, LightTable &table) {
    const LightRamp p = RampFor(lighting);
    for (int32_t k = -kLightCosSteps; k <= kLightCosSteps; k++) {
        int32_t level;
        if (k > p.tHi)
            level = p.wHi;
        else if (k < p.tLo)
            level = p.wLo;
        else
            level = p.vLo + (k - p.cLo) * (p.vHi - p.vLo) / (p.cHi - p.cLo);
        table[k + kLightCosSteps] = level;
    }
}

int32_t LightCosComplaints() {
    return lightCosComplaints;
}

int GlobePass(DrawState &ds) {
    assert(ds.r >= 1 && ds.r <= kMaxRadius);
    assert(ds.world != nullptr && ds.world->bits != nullptr);
    DrawSurfaces &s = drawSurfaces;
    assert(s.d == 2 * ds.r + 1);
    if (!colourSetup.built) SetUpColours(ds);

    GlobeRun run;
    const ViewSnapshot view = SnapshotView(viewGeometry);
    run.r = ds.r;
    run.rr1 = ds.rr1;
    run.rr1x1024 = ds.rr1x1024;
    run.scaledRadius = ds.scaledRadius;
    run.viewLongitude = view.centreLongitude;
    run.world = ds.world->bits.get();

    SetUpLight(run, ds, view);
    SetUpChannels(run, ds);
    BuildLightTable(run.light, run.lightTable);

    if (displaySettings.DIAG) DiagPrint("Starting globe draw\n");
    const int64_t start = MillisecondClock();
    ds.timedPassStartMs = start;

    run.tilted = view.centreLatitude != 0;
    if (run.tilted) {
        run.cV = LCOS(view.centreLatitude);
        run.sV = LSIN(view.centreLatitude);
    }
    run.depth = run.tilted || run.lit;

    const int32_t r = run.r;
    const int32_t y0 = r - ds.resumeRows;
    int32_t untransferred = y0;
    int64_t lastTransfer = start;
    for (int32_t y = y0; y >= -r; y--) {
        const int32_t w = std::min(LSQRT(run.rr1 - y * y), r);
        DitherRowStart(run.land);
        DitherRowStart(run.water);
        DitherRowStart(run.starlight);
        DrawRow(run, y, w, s.flatmap.data() + static_cast<std::size_t>(r + y) * s.rowBytes);
        DitherRowEnd(run.land);
        DitherRowEnd(run.water);
        DitherRowEnd(run.starlight);

        if (drawInterrupt || y == -r) {
            TransferRows(ds, r + untransferred, r + y);
            if (drawInterrupt) return kPassInterrupted;
            ds.resumeRows = 0;
            return kPassComplete;
        }
        if (displaySettings.SHOWDRAW) {
            const int64_t now = MillisecondClock();
            if (now - lastTransfer > kBatchMs || now < lastTransfer) {
                lastTransfer = now;
                TransferRows(ds, r + untransferred, r + y);
                if (drawInterrupt) return kPassInterrupted;
                ds.resumeRows = r - y;
                untransferred = y - 1;
            }
        }
    }
    return kPassComplete;
}
