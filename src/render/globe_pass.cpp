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
#include "render/globe_pass.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <span>

#include "diag/diag_print.h"
#include "earthmap/colour_tables.h"
#include "geometry/fixed_trig.h"
#include "geometry/projection.h"
#include "geometry/sun_position.h"
#include "model/display_settings.h"
#include "model/values.h"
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

    // The square-root start value and the random state, taken from and given
    // back to the process-wide ones around every row.
    int32_t sqrtStart = 0;
    uint32_t random = 0;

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

// Computes row y (half-width w) into `row` (the flatmap row, column r + x).
// kTilted: the view latitude is not 0; kLit: a light is used.
template <bool kTilted, bool kLit>
void DrawRow(GlobeRun &run, int32_t y, int32_t w, uint8_t *row) {
    constexpr bool kDepth = kTilted || kLit;
    // Copies of what every pel reads, so that the stores of the row's bytes
    // need not be assumed to change them.
    const int32_t r = run.r, y32 = 32 * y, rr1 = run.rr1, rr1x1024 = run.rr1x1024;
    const int32_t cV = run.cV, sV = run.sV, viewLongitude = run.viewLongitude;
    const bool spaceNight = run.light.space && !run.light.starlight;
    const uint8_t darkest = static_cast<uint8_t>(run.darkest);
    const uint8_t flatIndex[2] = {static_cast<uint8_t>(run.waterFlat),
                                  static_cast<uint8_t>(run.landFlat)};
    const int32_t *arcCos = run.arcCos;
    const uint8_t *world = run.world;
    const ExactDivisor byScaledRadius = run.byScaledRadius;
    int32_t *depthCache = run.depthCache.data();
    int32_t *parallelCache = run.parallelCache.data();
    int32_t *latitudeCache = run.latitudeCache.data();
    int32_t start = run.sqrtStart;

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

    row += r;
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
        int32_t level = 255;
        if constexpr (kLit) level = LightLevel(run, x, y, z32);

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

        if (level <= 0 && spaceNight) {
            row[x] = darkest;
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
        const bool land = IsLand(mapRow, sample.column);
        if constexpr (!kLit) {
            // Flat light: one index for land, one for water.
            row[x] = flatIndex[land];
        } else {
            const int32_t index = land ? LandIndex(run, x, level) : WaterIndex(run, x, level);
            assert(index >= 0 && index < MAX_COLOURS);
            row[x] = static_cast<uint8_t>(index);
        }
    }
    run.sqrtStart = start;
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

// Row y of the pass, with the dithering rows started and ended around it.
void DrawGlobeRow(GlobeRun &run, int32_t y, int32_t w, uint8_t *row) {
    StartDitherRow(run.land, run.landPel);
    StartDitherRow(run.water, run.waterPel);
    StartDitherRow(run.starlight, run.starPel);
    if (run.tilted) {
        if (run.lit)
            DrawRow<true, true>(run, y, w, row);
        else
            DrawRow<true, false>(run, y, w, row);
    } else {
        if (run.lit)
            DrawRow<false, true>(run, y, w, row);
        else
            DrawRow<false, false>(run, y, w, row);
    }
    EndDitherRow(run.land, run.landPel);
    EndDitherRow(run.water, run.waterPel);
    EndDitherRow(run.starlight, run.starPel);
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

    const int32_t r = run.r;
    const int32_t y0 = r - ds.resumeRows;
    int32_t untransferred = y0;
    int64_t lastTransfer = start;
    for (int32_t y = y0; y >= -r; y--) {
        run.sqrtStart = SqrtStartValue();
        run.random = RandomState();
        const int32_t w = std::min(WarmSqrt(run.rr1 - y * y, run.sqrtStart), r);
        DrawGlobeRow(run, y, w, s.flatmap.data() + static_cast<std::size_t>(r + y) * s.rowBytes);
        SetSqrtStartValue(run.sqrtStart);
        SetRandomState(run.random);

        if (drawInterrupt || y == -r) {
            TransferRows(ds, r + untransferred, r + y);
            if (drawInterrupt) return EndGlobePass(kPassInterrupted);
            ds.resumeRows = 0;
            return EndGlobePass(kPassComplete);
        }
        if (displaySettings.SHOWDRAW) {
            const int64_t now = MillisecondClock();
            if (now - lastTransfer > kBatchMs || now < lastTransfer) {
                lastTransfer = now;
                TransferRows(ds, r + untransferred, r + y);
                if (drawInterrupt) return EndGlobePass(kPassInterrupted);
                ds.resumeRows = r - y;
                untransferred = y - 1;
            }
        }
    }
    return EndGlobePass(kPassComplete);
}
