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
// draw per dithered pel, left to right). The picture is defined to the last
// pel by that order: the fast forms used here (the square root without Newton
// steps where the start cannot matter, divisions by fixed divisors as
// multiplications, the dithering's outcomes tabled per value, the start value
// and random state held locally within a row) give exactly the same pels,
// error shares and states as LSQRT, LRAND and DitherPick called in order.
//
// A lit pass of a large radius runs in two stages: a tracer thread, living
// for the pass, computes each row's geometry, land and light while the
// drawing thread dithers the rows it finished (see PipelinedRows); the
// square-root sequence stays with the tracer and the random sequence with the
// drawing thread, so the pels are those of the single-thread pass.
#include "render/globe_pass.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <span>
#include <thread>
#include <vector>

#include "diag/diag_print.h"
#include "earthmap/colour_tables.h"
#include "geometry/fixed_trig.h"
#include "geometry/projection.h"
#include "geometry/sun_position.h"
#include "model/display_settings.h"
#include "model/values.h"
#include "platform/relaxed_atomic.h"
#include "render/colour_setup.h"
#include "render/passes.h"
#include "render/surfaces.h"
#include "runtime/threads.h"

namespace {

// Largest radius the pass draws; the caches hold one entry per |x|.
constexpr int32_t kMaxRadius = 511;
// Largest magnitude of a light cosine (x 1024).
constexpr int32_t kLightCosLimit = 1024;
// With SHOWDRAW on, rows are shown in batches at least this many ms apart.
constexpr int64_t kBatchMs = 100;

// Out-of-range light cosines met with DIAG on (drawing thread only).
int32_t lightCosComplaints = 0;

// Truncating division by a fixed positive divisor d through one 64-bit
// multiplication. With b the bit length of d, k = 31 + b and M = ceil(2^k / d)
// (at most 2^32), the excess e = M d - 2^k is below d < 2^b, so for every n
// below 2^31, n e < 2^k and floor(n M / 2^k) = floor(n / d); n M stays below
// 2^63. Negative n divide by magnitude, which truncates toward zero like `/`.
class ExactDivisor {
  public:
    explicit ExactDivisor(int32_t d = 1) {
        assert(d >= 1);
        shift_ = 31 + std::bit_width(static_cast<uint32_t>(d));
        multiplier_ = ((uint64_t{1} << shift_) + static_cast<uint64_t>(d) - 1) / d;
    }
    // n / d for |n| < 2^31.
    int32_t Divide(int32_t n) const {
        assert(n != INT32_MIN);
        const uint64_t magnitude = static_cast<uint64_t>(n < 0 ? -n : n);
        const int32_t q = static_cast<int32_t>((magnitude * multiplier_) >> shift_);
        return n < 0 ? -q : q;
    }

  private:
    uint64_t multiplier_ = 0;
    int shift_ = 0;
};

// LACOS's table, doubled: the angle in millidegrees of cosines 0..1000.
const std::array<int32_t, 1001> &ArcCosTable() {
    static const std::array<int32_t, 1001> table = [] {
        std::array<int32_t, 1001> t{};
        for (int v = 0; v <= 1000; v++)
            t[v] = 2 * ArcCosTableEntry(v);
        return t;
    }();
    return table;
}

// LACOS(v) from the local table; arguments out of range go to LACOS itself,
// which gives 0 and latches the first of the run (reported at the pass's end).
inline int32_t ArcCos(const int32_t *table, int32_t v) {
    if (v >= 0 && v <= 1000) return table[v];
    if (v < 0 && v >= -1000) return 180000 - table[-v];
    return LACOS(v);
}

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

// What a dithering pick does for each clamped value v (0..255): the palette
// index chosen (shade step v / 2), the error shares sent to x - 1, x and x + 1
// of the row below, and the carry left for the next pel.
struct PickOutcome {
    int32_t index;
    int32_t left, under, right;
    int32_t carry;
};

// The hot parts of one dithering channel: the outcome of every value, and
// plain pointers into the channel's error rows (x = 0 at the disc centre).
// The rows are started and ended by DitherRowStart and DitherRowEnd on the
// channel itself.
struct PelDither {
    std::array<PickOutcome, 256> outcomes;
    const int32_t *inherited = nullptr;
    int32_t *below = nullptr;
    uint32_t noiseRange = 1;
    int32_t halfNoise = 0;
    int32_t carry = 0;
    bool picked = false;         // a pel of this row was dithered
    bool belowClear = false;     // the shares for the row below are all 0
    bool inheritedClear = false; // the inherited shares are all 0
};

// The outcomes of DitherPick for `channel`, as DitherPick computes them.
void SetUpPelDither(PelDither &p, DitherChannel &channel) {
    for (int32_t v = 0; v < 256; v++) {
        const int32_t index = channel.shades[v / 2];
        assert(index >= 0 && index < MAX_COLOURS);
        const int32_t error = v - channel.brightness[index];
        PickOutcome &o = p.outcomes[v];
        o.index = index;
        o.left = 3 * error / 16;
        o.under = 5 * error / 16;
        o.right = error / 16;
        o.carry = error - o.left - o.under - o.right;
    }
    p.inherited = channel.inherited.data() + channel.reach;
    p.below = channel.below.data() + channel.reach;
    p.noiseRange = static_cast<uint32_t>(channel.noiseRange);
    p.halfNoise = channel.noiseRange / 2;
}

// DitherPick on a PelDither, drawing its noise from `random` (the LRAND
// state kept by the pass): the same noise, value, choice, shares and carry.
inline int32_t Pick(PelDither &c, int32_t x, int32_t level, uint32_t &random) {
    c.picked = true;
    random = random * 1664525u + 1u;
    c.carry += static_cast<int32_t>(random % c.noiseRange) - c.halfNoise;
    const int32_t v = std::clamp(c.carry + level + c.inherited[x], 0, 255);
    const PickOutcome &o = c.outcomes[v];
    c.below[x - 1] += o.left;
    c.below[x] += o.under;
    c.below[x + 1] += o.right;
    c.carry = o.carry;
    return o.index;
}

// Everything one pass keeps fixed, the state it carries from pel to pel, and
// the per-column caches of a row.
struct GlobeRun {
    GlobeLighting light;
    bool tilted = false; // view latitude not 0
    bool lit = false;    // a light is used (SUNLIGHT or SHADING)
    int32_t r = 0, rr1 = 0, rr1x1024 = 0, scaledRadius = 0;
    int32_t lx = 0, ly = 0, lz = 0; // light vector, 1/32 pel, disc frame
    int32_t cV = 1000, sV = 0;      // cosine and sine of the view latitude
    int32_t viewLongitude = 0;
    ExactDivisor byRr1, byScaledRadius;
    LightTable lightTable{};
    bool landGray = false, waterGray = false;
    int32_t darkest = 0;
    int32_t starlightLevel = 0;
    DitherChannel land, water, starlight;
    PelDither landPel, waterPel, starPel;
    int32_t landFlat = 0, waterFlat = 0; // indexes of fully lit land and water
    const uint8_t *world = nullptr;
    const int32_t *arcCos = nullptr;

    // The random state, taken from and given back to the process-wide one
    // around every row.
    uint32_t random = 0;
};

// What the geometry of the rows carries from pel to pel and row to row: the
// square-root start value (taken from and given back to the process-wide one
// around every row by the single-thread pass) and the per-column caches of a
// row. Owned by the thread that computes the geometry.
struct RowGeometry {
    int32_t sqrtStart = 0;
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
inline int32_t LightLevel(const GlobeRun &run, int32_t x, int32_t y, int32_t z32) {
    // The light vector and the pel's position are both about 32 r long, so the
    // dot product stays near 1024 r(r + 1), far inside 31 bits.
    const int64_t dot = int64_t{32} * y * run.ly + int64_t{32} * x * run.lx + int64_t{z32} * run.lz;
    int32_t lightCos;
    if (dot > -(int64_t{1} << 31) && dot < (int64_t{1} << 31))
        lightCos = run.byRr1.Divide(static_cast<int32_t>(dot));
    else
        lightCos = static_cast<int32_t>(std::clamp<int64_t>(dot / run.rr1, INT32_MIN, INT32_MAX));
    if (lightCos > kLightCosLimit || lightCos < -kLightCosLimit) {
        if (displaySettings.DIAG) ComplainLightCos(run, lightCos, x, y, z32);
        lightCos = std::clamp(lightCos, -kLightCosLimit, kLightCosLimit);
    }
    return run.lightTable[lightCos / 4 + kLightCosSteps];
}

// The first part of setting up a pass: the light vector, and the lighting
// actually used (a Sun that cannot be placed lights the globe flatly).
void SetUpLight(GlobeRun &run, const DrawState &ds, const ViewSnapshot &view) {
    GlobeLighting remembered{ds.mem.SUNLIGHT != 0, ds.mem.SPACE != 0, ds.mem.STARLIGHT != 0,
                             ds.mem.SHADING != 0, ds.mem.TWILIGHT};
    int32_t sunLatitude = NO_VALUE, sunLongitude = NO_VALUE;
    bool sunKnown = false;
    if (remembered.sunlight) {
        SUNPOS(ds.mem.zone, displaySettings.DIAG != 0, sunLatitude, sunLongitude);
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

// The second part of setting up a pass, once the light is known: the three
// dithering channels on the error array. False when a channel does not set up
// (the error array is too small).
bool SetUpChannels(GlobeRun &run, const DrawState &ds) {
    const ColourTables &tables = colourSetup.tables;
    const std::span<const int32_t> brightness(colourSetup.brightness);
    const std::span<int32_t> errors(drawSurfaces.errorArray);
    const std::size_t rows = 2 * DitherRowLength(run.r);
    if (errors.size() < 3 * rows) return false;

    // A colour code without a table of its own (none is ever set) draws white.
    ShadeTable landTable = tables.shades[HUE_WHITE], waterTable = landTable;
    int32_t landSteps = tables.stepCounts[HUE_WHITE], waterSteps = landSteps;
    SHADETABLE(ds.mem.LANDCOLOR, tables, landTable, landSteps);
    SHADETABLE(ds.mem.WATERCOLOR, tables, waterTable, waterSteps);
    const int32_t whiteSteps = tables.stepCounts[HUE_WHITE];
    if (DitherChannelSetUp(run.land, landTable, landSteps, brightness, errors.subspan(0, rows),
                           run.r) != 0 ||
        DitherChannelSetUp(run.water, waterTable, waterSteps, brightness,
                           errors.subspan(rows, rows), run.r) != 0 ||
        DitherChannelSetUp(run.starlight, tables.shades[HUE_WHITE], whiteSteps, brightness,
                           errors.subspan(2 * rows, rows), run.r) != 0)
        return false;
    SetUpPelDither(run.landPel, run.land);
    SetUpPelDither(run.waterPel, run.water);
    SetUpPelDither(run.starPel, run.starlight);
    if (displaySettings.DIAG && displaySettings.TEST)
        DiagPrint("RandRGBW: %i %i %i %i\n", NoiseRange(tables.stepCounts[HUE_RED]),
                  run.land.noiseRange, run.water.noiseRange, run.starlight.noiseRange);

    run.landGray = ds.mem.LANDCOLOR == COLOUR_GRAY;
    run.waterGray = ds.mem.WATERCOLOR == COLOUR_GRAY;
    run.darkest = DarkestColourIndex(colourSetup);
    run.starlightLevel = colourSetup.starlightLevel;
    return true;
}

// The palette index of a land pel at x of light level `level`. A gray land
// colour halves this pel's level (the level of the next pel is its own), so a
// fully lit gray land is the white table's middle step.
inline int32_t LandIndex(GlobeRun &run, int32_t x, int32_t level) {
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
            index = Pick(run.landPel, x, t, run.random);
    }
    if (index == run.darkest && run.light.starlight)
        index = Pick(run.starPel, x, run.starlightLevel, run.random);
    return index;
}

// The palette index of a water pel at x of light level `level`, halved for
// this pel when the water colour is gray.
inline int32_t WaterIndex(GlobeRun &run, int32_t x, int32_t level) {
    const int32_t o = run.waterGray ? level / 2 : level;
    if (o == 255) return run.water.shades[127];
    if (o == 127 && !run.light.shading) return run.water.shades[63];
    if (o <= 0) return run.darkest;
    return Pick(run.waterPel, x, o, run.random);
}

// Whether the world bitmap row `mapRow` (228 bytes) is land at `column`.
inline bool IsLand(const uint8_t *mapRow, int32_t column) {
    const uint32_t c = static_cast<uint32_t>(column);
    return (mapRow[c / 8] >> (7 - c % 8)) & 1;
}

// Traces row y (half-width w) of the disc from x = -w to w: each pel's point
// of the Earth, land or water there, its depth z32 and (when
// PelOut::kTakesLevels) its light level, handed to `out`: out.Night(x) for a
// pel of the black night side, out.Pel(x, land, level, z32) for every other;
// an output without levels is never used for a pass with a black night side.
// kTilted: the view latitude is not 0; kLit: a light is used.
template <bool kTilted, bool kLit, typename PelOut>
void TraceRow(const GlobeRun &run, RowGeometry &geometry, int32_t y, int32_t w, PelOut &out) {
    constexpr bool kDepth = kTilted || kLit;
    // Copies of what every pel reads, so that the stores of `out` need not be
    // assumed to change them.
    const int32_t r = run.r, y32 = 32 * y, rr1 = run.rr1, rr1x1024 = run.rr1x1024;
    const int32_t cV = run.cV, sV = run.sV, viewLongitude = run.viewLongitude;
    const bool spaceNight = run.light.space && !run.light.starlight;
    const int32_t *arcCos = run.arcCos;
    const uint8_t *world = run.world;
    const ExactDivisor byScaledRadius = run.byScaledRadius;
    int32_t *depthCache = geometry.depthCache.data();
    int32_t *parallelCache = geometry.parallelCache.data();
    int32_t *latitudeCache = geometry.latitudeCache.data();
    int32_t start = geometry.sqrtStart;

    // Untilted, the row is one parallel: its radius and latitude, its map row.
    int32_t rowParallel = 0, rowLatitude = 0;
    ExactDivisor byRowParallel;
    const uint8_t *rowMap = nullptr;
    if constexpr (!kTilted) {
        rowParallel = WarmSqrt((rr1 - y * y) * 1024, start);
        rowLatitude = 90000 - ArcCos(arcCos, y * 1000 / r);
        if (rowParallel != 0) byRowParallel = ExactDivisor(rowParallel);
        rowMap =
            world + static_cast<std::size_t>(MapSampleAt(0, rowLatitude).row) * WORLD_ROW_BYTES;
    }

    (void)r;
    for (int32_t x = -w; x <= w; x++) {
        const int32_t x32 = 32 * x;
        int32_t z32 = 0;
        if constexpr (kDepth) {
            if (x <= 0) {
                z32 = WarmSqrt((rr1 - y * y - x * x) * 1024, start);
                depthCache[-x] = z32;
            } else {
                z32 = depthCache[x];
            }
        }
        // An output that takes depths finds the level itself.
        int32_t level = 255;
        if constexpr (kLit && PelOut::kTakesLevels) level = LightLevel(run, x, y, z32);

        int32_t Z = 0, m = rowParallel, latitude = rowLatitude;
        if constexpr (kTilted) {
            Z = cV * z32 - sV * y32;
            if (x <= 0) {
                const int32_t y1000 = sV * z32 + cV * y32;
                const int32_t Y = y1000 / 1000;
                m = WarmSqrt(rr1x1024 - Y * Y, start);
                if (m < std::abs(Y)) {
                    latitude = ArcCos(arcCos, byScaledRadius.Divide(m * 1000));
                    if (Y < 0) latitude = -latitude;
                } else {
                    latitude = 90000 - ArcCos(arcCos, byScaledRadius.Divide(y1000));
                }
                parallelCache[-x] = m;
                latitudeCache[-x] = latitude;
            } else {
                m = parallelCache[x];
                latitude = latitudeCache[x];
            }
        }

        if (PelOut::kTakesLevels && level <= 0 && spaceNight) {
            out.Night(x);
            continue;
        }

        int32_t rel = 0;
        if (m != 0) {
            if (kTilted && std::abs(Z) < std::abs(1000 * x32)) {
                rel = ArcCos(arcCos, Z / m);
                if (x < 0) rel = -rel;
            } else {
                const int32_t ratio = kTilted ? 1000 * x32 / m : byRowParallel.Divide(1000 * x32);
                rel = 90000 - ArcCos(arcCos, ratio);
                if (Z < 0) {
                    rel = 180000 - rel;
                    if (rel > 180000) rel -= 360000;
                }
            }
        }
        int32_t longitude = rel + viewLongitude;
        if (longitude > 180000) longitude -= 360000;
        if (longitude < -180000) longitude += 360000;

        const MapSample sample = MapSampleAt(longitude, latitude);
        const uint8_t *mapRow =
            kTilted ? world + static_cast<std::size_t>(sample.row) * WORLD_ROW_BYTES : rowMap;
        out.Pel(x, IsLand(mapRow, sample.column), level, z32);
    }
    geometry.sqrtStart = start;
}

// Gives the traced pels of a row their palette indexes at once, dithering in
// order: the single-thread pass. `row` points at column x = 0.
template <bool kLit>
struct IndexOut {
    GlobeRun &run;
    uint8_t *row;
    uint8_t darkest;
    uint8_t flatIndex[2]; // fully lit water and land

    IndexOut(GlobeRun &r, uint8_t *centre)
        : run(r), row(centre),
          darkest(static_cast<uint8_t>(r.darkest)), flatIndex{static_cast<uint8_t>(r.waterFlat),
                                                              static_cast<uint8_t>(r.landFlat)} {}
    static constexpr bool kTakesLevels = true;
    void Night(int32_t x) { row[x] = darkest; }
    void Pel(int32_t x, bool land, int32_t level, int32_t) {
        if constexpr (!kLit) {
            // Flat light: one index for land, one for water.
            row[x] = flatIndex[land];
        } else {
            const int32_t index = land ? LandIndex(run, x, level) : WaterIndex(run, x, level);
            assert(index >= 0 && index < MAX_COLOURS);
            row[x] = static_cast<uint8_t>(index);
        }
    }
};

// A traced pel waiting for its index: the level times 2 plus 1 for land, or
// kNightPel.
constexpr int32_t kNightPel = INT32_MIN;

// Notes the traced pels of a row for the dithering stage: land and the light
// level (kLevels, for passes with a black night side, whose night pels are
// found by their level) or land and the depth, whose light level the
// dithering stage then finds (this shares the work out more evenly). `codes`
// points at column x = 0.
template <bool kLevels>
struct CodeOut {
    static constexpr bool kTakesLevels = kLevels;
    int32_t *codes;
    void Night(int32_t x) { codes[x] = kNightPel; }
    void Pel(int32_t x, bool land, int32_t level, int32_t z32) {
        const int32_t value = kLevels ? level : z32;
        assert(value >= 0 && value <= (kLevels ? 255 : 32 * (kMaxRadius + 1)));
        codes[x] = 2 * value + (land ? 1 : 0);
    }
};

// Gives the pels -w..w of row y noted by CodeOut<kLevels> their palette
// indexes, in order, as IndexOut would have (a lit pass).
template <bool kLevels>
void DitherCodes(GlobeRun &run, int32_t y, int32_t w, const int32_t *codes, uint8_t *row) {
    const uint8_t darkest = static_cast<uint8_t>(run.darkest);
    for (int32_t x = -w; x <= w; x++) {
        const int32_t code = codes[x];
        if (kLevels && code == kNightPel) {
            row[x] = darkest;
            continue;
        }
        const int32_t level = kLevels ? code >> 1 : LightLevel(run, x, y, code >> 1);
        const int32_t index =
            (code & 1) != 0 ? LandIndex(run, x, level) : WaterIndex(run, x, level);
        assert(index >= 0 && index < MAX_COLOURS);
        row[x] = static_cast<uint8_t>(index);
    }
}

// Starts a row of one channel: carry 0 and every share for the row below 0.
// Rows known to be 0 already are not cleared again.
void StartDitherRow(DitherChannel &channel, PelDither &pel) {
    if (!pel.belowClear) {
        DitherRowStart(channel);
        pel.belowClear = true;
    }
    pel.carry = 0;
    pel.picked = false;
}

// Ends a row of one channel: the shares for the row below become the
// inherited ones. A row without dithered pels sent none, so the inherited
// shares become 0 (nothing to do when they are 0 already).
void EndDitherRow(DitherChannel &channel, PelDither &pel) {
    if (pel.picked) {
        DitherRowEnd(channel);
        pel.belowClear = pel.inheritedClear = false;
    } else if (!pel.inheritedClear) {
        std::fill(channel.inherited.begin(), channel.inherited.end(), 0);
        pel.inheritedClear = true;
    }
}

void StartDitherRows(GlobeRun &run) {
    StartDitherRow(run.land, run.landPel);
    StartDitherRow(run.water, run.waterPel);
    StartDitherRow(run.starlight, run.starPel);
}

void EndDitherRows(GlobeRun &run) {
    EndDitherRow(run.land, run.landPel);
    EndDitherRow(run.water, run.waterPel);
    EndDitherRow(run.starlight, run.starPel);
}

// Traces row y with the row kind of the pass.
template <typename PelOut, typename LitOut = PelOut>
void TraceAnyRow(const GlobeRun &run, RowGeometry &geometry, int32_t y, int32_t w, PelOut &out,
                 LitOut &litOut) {
    if (run.tilted) {
        if (run.lit)
            TraceRow<true, true>(run, geometry, y, w, litOut);
        else
            TraceRow<true, false>(run, geometry, y, w, out);
    } else {
        if (run.lit)
            TraceRow<false, true>(run, geometry, y, w, litOut);
        else
            TraceRow<false, false>(run, geometry, y, w, out);
    }
}

// Row y of the single-thread pass into `row` (column 0 of the flatmap row),
// with the dithering rows started and ended around it.
void DrawGlobeRow(GlobeRun &run, RowGeometry &geometry, int32_t y, int32_t w, uint8_t *row) {
    StartDitherRows(run);
    IndexOut<false> flat(run, row + run.r);
    IndexOut<true> lit(run, row + run.r);
    TraceAnyRow(run, geometry, y, w, flat, lit);
    EndDitherRows(run);
}

// The flatmap row of disc row y.
uint8_t *FlatmapRow(const GlobeRun &run, int32_t y) {
    DrawSurfaces &s = drawSurfaces;
    return s.flatmap.data() + static_cast<std::size_t>(run.r + y) * s.rowBytes;
}

// RowTransfer::AfterRow's answer when the pass goes on.
constexpr int kRowsGoOn = 2;

// The way of finished rows to the screen: the whole rest at the last row or
// at an interrupt, and with SHOWDRAW on, batches at least kBatchMs apart.
// Drawing thread.
struct RowTransfer {
    DrawState &ds;
    int32_t r;
    int32_t untransferred; // top row not yet transferred
    int64_t lastTransfer;

    // After disc row y is in the flatmap. Returns kRowsGoOn, or the pass's
    // result (kPassComplete, kPassInterrupted).
    int AfterRow(int32_t y) {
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
        return kRowsGoOn;
    }
};

// The two-stage pass. The geometry and light of a row do not depend on the
// dithering of the rows above it, only on the square-root start the rows
// before left, so one thread (the tracer) traces the rows in order, carrying
// the start value, while the drawing thread dithers each traced row in order,
// carrying the random state and the error shares: the same calls in the same
// order per sequence as the single-thread pass, so the same pels, shares and
// states. The tracer runs at most kPipelineRows rows ahead, in a ring of row
// slots; it inherits the drawing thread's scheduling class.
constexpr int32_t kPipelineRows = 32;
// The drawing thread wakes a sleeping tracer only every kWakeRows rows:
// waking a thread costs more than a row takes, so a tracer that found the
// ring full sleeps until a batch of slots is free.
constexpr int32_t kWakeRows = 8;
static_assert(kPipelineRows % kWakeRows == 0 && kPipelineRows >= 2 * kWakeRows);

// PipelinedRows' answer when the tracer thread could not be started (nothing
// was drawn; the single-thread pass takes over).
constexpr int kPipelineNotStarted = 3;

// Lit passes of at least this radius run in two stages (smaller ones spend
// more on starting the thread than they gain).
RelaxedAtomic<int32_t> pipelineMinRadius{kDefaultGlobePipelineMinRadius};
RelaxedAtomic<int32_t> twoStagePasses{0};

// Whether this pass runs in two stages: a lit pass (the flat one never
// dithers) of a large enough radius, with DIAG off (its lines come in row
// order from the drawing thread alone) and IDLEDRAW off, on a machine of two
// processors or more. Under IDLEDRAW the threads run in the idle class, which
// gets next to no time while anything else runs: a tracer stalled there
// would hold up the drawing thread (even taking over waits for the row the
// tracer is in), so the pass keeps to one thread.
bool UsePipeline(const GlobeRun &run) {
    static const bool twoProcessors = std::thread::hardware_concurrency() >= 2;
    return run.lit && run.r >= pipelineMinRadius && !displaySettings.DIAG &&
           !displaySettings.IDLEDRAW && twoProcessors;
}

// Whether night pels of the pass are black without dithering (SPACE without
// STARLIGHT), which the tracer tells by their light level.
bool BlackNight(const GlobeRun &run) {
    return run.light.space && !run.light.starlight;
}

// One traced row: its half-width, the codes of its pels (CodeOut, index r + x)
// and the square-root start value the row left.
struct TracedRow {
    int32_t w = 0;
    int32_t sqrtAfter = 0;
    std::vector<int32_t> codes;
};

// The ring between the tracer and the drawing thread. `traced` counts the
// rows the tracer has filled, `taken` the rows the drawing thread has
// dithered (kStopTracing once it wants no more); each is written by one side
// with release order and read by the other with acquire order, which hands a
// slot's contents over. The drawing thread spins on `traced` for a while
// (SpinUntilAbove); the tracer sleeps on `taken` when the ring is full, and
// the drawing thread wakes it at every kWakeRows-th row and at the stop.
struct RowRing {
    static constexpr int32_t kStopTracing = INT32_MAX;
    std::array<TracedRow, kPipelineRows> slots;
    std::atomic<int32_t> traced{0};
    std::atomic<int32_t> taken{0};
};

inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until `ready` holds for the value of `counter` (acquire order), for
// at most `patienceUs` microseconds. Returns the last value loaded.
template <typename Ready>
int32_t SpinFor(const std::atomic<int32_t> &counter, Ready ready, int64_t patienceUs) {
    int32_t value = counter.load(std::memory_order_acquire);
    if (ready(value)) return value;
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(patienceUs);
    for (;;) {
        for (int check = 0; check < 64; check++) {
            SpinPause();
            value = counter.load(std::memory_order_acquire);
            if (ready(value)) return value;
        }
        if (std::chrono::steady_clock::now() >= end) return value;
    }
}

// How long the tracer, finding the ring full, spins before it sleeps until
// the drawing thread wakes it. The drawing thread frees a slot every few
// microseconds while it runs, and a sleeping thread wakes late (on a virtual
// machine a millisecond and more), so a short wait is better spent spinning.
constexpr int64_t kTracerSpinUs = 2000;

// Waits until `ready` holds for the value of `counter` (acquire order),
// spinning first, then sleeping until notified; returns that value.
template <typename Ready>
int32_t AwaitCounter(const std::atomic<int32_t> &counter, Ready ready) {
    int32_t value = SpinFor(counter, ready, kTracerSpinUs);
    while (!ready(value)) {
        counter.wait(value, std::memory_order_acquire);
        value = counter.load(std::memory_order_acquire);
    }
    return value;
}

// How long the drawing thread waits for the tracer to finish a row before it
// stops the tracer and draws the rest of the pass alone (the first row also
// waits for the thread to start). When the other processor is busy the
// tracer may not run for a long time; the pass then goes on at the speed of
// one thread instead of waiting for it at every row.
constexpr int64_t kDefaultTracerPatienceUs = 500;
constexpr int64_t kFirstRowPatienceUs = 3000;
RelaxedAtomic<int64_t> tracerPatienceUs{kDefaultTracerPatienceUs};
RelaxedAtomic<int32_t> tracerTakeovers{0};

// Spins until `counter` (acquire order) is above n, for at most `patienceUs`
// microseconds. Returns whether it is.
bool SpinUntilAbove(const std::atomic<int32_t> &counter, int32_t n, int64_t patienceUs) {
    return SpinFor(
               counter, [n](int32_t value) { return value > n; }, patienceUs) > n;
}

// The tracer: traces `count` rows from y0 down into the ring, from the
// square-root start `sqrtStart`, until done or told to stop. Its own thread.
void TraceRows(const GlobeRun &run, RowRing &ring, int32_t y0, int32_t count, int32_t sqrtStart) {
    RowGeometry geometry;
    geometry.sqrtStart = sqrtStart;
    for (int32_t n = 0; n < count; n++) {
        const int32_t taken = AwaitCounter(ring.taken, [n](int32_t value) {
            return value == RowRing::kStopTracing || n - value < kPipelineRows;
        });
        if (taken == RowRing::kStopTracing) return;
        const int32_t y = y0 - n;
        TracedRow &slot = ring.slots[static_cast<std::size_t>(n % kPipelineRows)];
        slot.w = std::min(WarmSqrt(run.rr1 - y * y, geometry.sqrtStart), run.r);
        if (BlackNight(run)) {
            CodeOut<true> out{slot.codes.data() + run.r};
            TraceAnyRow(run, geometry, y, slot.w, out, out);
        } else {
            CodeOut<false> out{slot.codes.data() + run.r};
            TraceAnyRow(run, geometry, y, slot.w, out, out);
        }
        slot.sqrtAfter = geometry.sqrtStart;
        ring.traced.store(n + 1, std::memory_order_release);
    }
}

// Runs the rows from y0 down in two stages. Returns the pass's result, or
// kPipelineNotStarted, or kRowsGoOn when the tracer fell behind and was
// stopped, with `nextY` the first row left for the single-thread pass.
// Drawing thread.
int PipelinedRows(GlobeRun &run, RowTransfer &transfer, int32_t y0, int32_t &nextY) {
    const int32_t count = y0 + run.r + 1;
    nextY = y0;
    if (count <= 0) return kPassComplete;
    RowRing ring;
    std::thread tracer;
    try {
        for (TracedRow &slot : ring.slots)
            slot.codes.resize(static_cast<std::size_t>(2 * run.r + 1));
        tracer =
            std::thread(TraceRows, std::cref(run), std::ref(ring), y0, count, SqrtStartValue());
    } catch (...) {
        return kPipelineNotStarted;
    }
    // The tracer stops and is joined when the drawing thread takes over, and
    // on every way out.
    struct StopTracer {
        RowRing &ring;
        std::thread &thread;
        void Stop() {
            if (!thread.joinable()) return;
            ring.taken.store(RowRing::kStopTracing, std::memory_order_release);
            ring.taken.notify_one();
            thread.join();
        }
        ~StopTracer() { Stop(); }
    } stop{ring, tracer};
    twoStagePasses = twoStagePasses + 1; // drawing thread only

    const int64_t patience = tracerPatienceUs;
    int32_t rows = count; // rows the ring delivers
    for (int32_t n = 0; n < rows; n++) {
        if (tracer.joinable() &&
            !SpinUntilAbove(ring.traced, n,
                            n == 0 ? std::max(patience, kFirstRowPatienceUs) : patience)) {
            // The tracer is behind: the rows it finished are drawn, the rest
            // by the single-thread pass.
            stop.Stop();
            tracerTakeovers = tracerTakeovers + 1;
            rows = ring.traced.load(std::memory_order_acquire);
            if (n >= rows) break;
        }
        const int32_t y = y0 - n;
        const TracedRow &slot = ring.slots[static_cast<std::size_t>(n % kPipelineRows)];
        run.random = RandomState();
        StartDitherRows(run);
        const int32_t *codes = slot.codes.data() + run.r;
        uint8_t *row = FlatmapRow(run, y) + run.r;
        if (BlackNight(run))
            DitherCodes<true>(run, y, slot.w, codes, row);
        else
            DitherCodes<false>(run, y, slot.w, codes, row);
        EndDitherRows(run);
        SetSqrtStartValue(slot.sqrtAfter);
        SetRandomState(run.random);
        if (tracer.joinable()) {
            ring.taken.store(n + 1, std::memory_order_release);
            if ((n + 1) % kWakeRows == 0) ring.taken.notify_one();
        }
        if (const int result = transfer.AfterRow(y); result != kRowsGoOn) return result;
    }
    nextY = y0 - rows;
    return kRowsGoOn;
}

// The end of a pass, complete or interrupted: the arc-cosine complaint its
// pels may have latched is reported (once per run, with DIAG on). Returns
// `result`.
int EndGlobePass(int result) {
    ReportArcCosComplaint(displaySettings.DIAG != 0);
    return result;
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

void SetGlobePipelineMinRadius(int32_t radius) {
    pipelineMinRadius = radius;
}

void SetGlobeTracerPatience(int64_t microseconds) {
    tracerPatienceUs = microseconds < 0 ? kDefaultTracerPatienceUs : microseconds;
}

int32_t TracerTakeovers() {
    return tracerTakeovers;
}

int32_t TwoStagePasses() {
    return twoStagePasses;
}

int32_t LightCosComplaints() {
    return lightCosComplaints;
}

int32_t WarmSqrt(int32_t n, int32_t &start) {
    if (n <= 0) return 0;
    if (n <= 3) return 1;
    if (n <= 8) return 2;
    // The square root of a double is correctly rounded, so below 2^31 its
    // truncation is floor(sqrt(n)) already; the checks keep that certain.
    int32_t s = static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
    if (int64_t{s} * s > n) s--;
    if (int64_t{s + 1} * (s + 1) <= n) s++;
    // The Newton steps x' = (n / x + x) / 2 stop when x' is within 1 of x.
    // After the first step x' >= s (the mean of n / x and x is at least
    // sqrt(n)); from above, a step ends within 1 only from x = s, s + 1 or
    // s + 2, and it ends on s + 1 only from s or s + 2 when n = s^2 + 2s.
    // Every other n ends on s whatever the start; that one n needs the steps.
    if (n != s * s + 2 * s) {
        start = s;
        return s;
    }
    int32_t x = start;
    for (;;) {
        const int32_t next =
            static_cast<int32_t>((static_cast<uint32_t>(n / x) + static_cast<uint32_t>(x)) / 2);
        if (next - x >= -1 && next - x <= 1) {
            start = next;
            return next;
        }
        x = next;
    }
}

int GlobePass(DrawState &ds) {
    DrawSurfaces &s = drawSurfaces;
    // The rows written are 0..2r of the flatmap, from the resume point down.
    if (ds.r < 1 || ds.r > kMaxRadius || ds.world == nullptr || ds.world->bits == nullptr ||
        s.d != 2 * ds.r + 1 || s.rowBytes < s.d ||
        s.flatmap.size() < static_cast<std::size_t>(s.d) * static_cast<std::size_t>(s.rowBytes) ||
        ds.resumeRows < 0 || ds.resumeRows > s.d)
        return kPassRefused;
    if (!colourSetup.built) SetUpColours(ds);

    GlobeRun run;
    const ViewSnapshot view = SnapshotView(viewGeometry);
    run.r = ds.r;
    run.rr1 = ds.rr1;
    run.rr1x1024 = ds.rr1x1024;
    run.scaledRadius = ds.scaledRadius;
    run.byRr1 = ExactDivisor(run.rr1);
    run.byScaledRadius = ExactDivisor(std::max(run.scaledRadius, 1));
    run.viewLongitude = view.centreLongitude;
    run.world = ds.world->bits.get();
    run.arcCos = ArcCosTable().data();

    SetUpLight(run, ds, view);
    if (!SetUpChannels(run, ds)) return kPassRefused;
    BuildLightTable(run.light, run.lightTable);
    if (!run.lit) {
        // Without a light every level is 255, which never needs dithering.
        run.landFlat = LandIndex(run, 0, 255);
        run.waterFlat = WaterIndex(run, 0, 255);
        assert(!run.landPel.picked && !run.waterPel.picked && !run.starPel.picked);
    }

    if (displaySettings.DIAG) DiagPrint("Starting globe draw\n");
    const int64_t start = MillisecondClock();
    ds.timedPassStartMs = start;

    run.tilted = view.centreLatitude != 0;
    if (run.tilted) {
        run.cV = LCOS(view.centreLatitude);
        run.sV = LSIN(view.centreLatitude);
    }

    const int32_t y0 = run.r - ds.resumeRows;
    RowTransfer transfer{ds, run.r, y0, start};
    int32_t firstSingleRow = y0;
    if (UsePipeline(run)) {
        const int result = PipelinedRows(run, transfer, y0, firstSingleRow);
        if (result != kPipelineNotStarted && result != kRowsGoOn) return EndGlobePass(result);
    }
    RowGeometry geometry;
    for (int32_t y = firstSingleRow; y >= -run.r; y--) {
        geometry.sqrtStart = SqrtStartValue();
        run.random = RandomState();
        const int32_t w = std::min(WarmSqrt(run.rr1 - y * y, geometry.sqrtStart), run.r);
        DrawGlobeRow(run, geometry, y, w, FlatmapRow(run, y));
        SetSqrtStartValue(geometry.sqrtStart);
        SetRandomState(run.random);
        if (const int result = transfer.AfterRow(y); result != kRowsGoOn)
            return EndGlobePass(result);
    }
    return EndGlobePass(kPassComplete);
}
