// Tests of the globe pass and the colour set-up.
//
// The pass is compared pel for pel (and error share for error share) with a
// plain transcription of its per-pel algorithm (support/globe_reference.h),
// on many radii, views and lights, from the same square-root start value and
// random state; the sample points, light tables, resumption and the pass
// without a time zone are checked on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "diag/diag_print.h"
#include "earthmap/colour_tables.h"
#include "earthmap/world_map.h"
#include "geometry/fixed_trig.h"
#include "geometry/projection.h"
#include "geometry/sun_position.h"
#include "model/display_settings.h"
#include "platform/bitmap.h"
#include "platform/headless_window.h"
#include "platform/palette.h"
#include "render/colour_setup.h"
#include "render/draw_state.h"
#include "render/globe_pass.h"
#include "render/passes.h"
#include "render/surfaces.h"
#include "runtime/threads.h"
#include "support/built_in_world.h"
#include "support/globe_reference.h"
#include "support/render_process.h"

namespace {

// ---------------------------------------------------------------------------
// Set-up of the real pass without a window.

// A fixed clock for SUNPOS: 2024-06-21 08:00:00 UT, the Sun over about 60 E,
// 23.4 N, so the terminator crosses the front of the globe.
constexpr int64_t kSunMoment = 1718956800;
// Each fixture test installs this in SetUp and removes it in TearDown, so every pass in the
// fixture sees one Sun position. Tests outside the fixture, built on TEST rather than TEST_F, do
// not get it.
int64_t FixedClock() {
    return kSunMoment;
}

// The drawing state and surfaces of a globe of radius r, with zeroed error
// shares and a flatmap of the background.
void PrepareGlobe(DrawState &ds, int32_t r, const WorldBitmap &world) {
    // The surfaces live in the global drawSurfaces, shared by all tests. Releasing them first lets
    // CreateSurfaces size them afresh for this radius.
    ReleaseSurfaces();
    // A default DrawState, so no resume point, timing or lighting is left over from an earlier
    // case.
    ds = DrawState();
    ds.world = &world;
    ds.r = r;
    // Worked example: for r = 100, rr1 is 10100 and rr1x1024 is 10342400. Its square root, near
    // 3216, becomes the scaled radius.
    ds.rr1 = r * (r + 1);
    ds.rr1x1024 = ds.rr1 * 1024;
    ds.scaledRadius = LSQRT(ds.rr1x1024);
    // The global view geometry is kept in step with the radius given here, because the pass and
    // the surfaces are global while ds is local.
    viewGeometry.radius32 = 32 * r;
    // For r = 1 the diameter is 3 pels, giving the three rows of three checked further down.
    displaySettings.DIAMETER = 2 * r + 1;
    // An ASSERT in a void helper returns only from PrepareGlobe. The calling test then goes on
    // with surfaces that were not created.
    ASSERT_EQ(CreateSurfaces(ds, 2 * r + 1), 0);
    // The colour tables are built once, in SetUpTestSuite. This check keeps them from being
    // rebuilt, which matters because one test swaps in a 16-colour set-up and restores it
    // afterwards.
    if (!colourSetup.built) SetUpColours(ds);
    // One zeroed merge row, rowBytes long.
    drawSurfaces.merge.assign(drawSurfaces.rowBytes, 0);
    ClearOverlay(ds);
    // 6 x (2r + 3) error shares, for example 30 for r = 1. The refusal test removes one share from
    // exactly this size.
    drawSurfaces.errorArray.assign(6 * (2 * r + 3), 0);
}

// The name is used only in SCOPED_TRACE. The four switches are copied into ds.mem by Configure.
struct Lights {
    const char *name;
    bool sunlight, space, starlight, shading;
};

// Tests index this table directly: 0 flat, 1 3-D, 2 sun, 3 sun 3-D, 4 sun space, 6 sun space
// starlight, 7 all. Starlight appears only together with space.
constexpr Lights kLightCases[] = {
    {"flat", false, false, false, false},
    {"3-D", false, false, false, true},
    {"sun", true, false, false, false},
    {"sun 3-D", true, false, false, true},
    {"sun space", true, true, false, false},
    {"sun space 3-D", true, true, false, true},
    {"sun space starlight", true, true, true, false},
    {"sun space starlight 3-D", true, true, true, true},
};

// Latitude and longitude in thousandths of a degree, so 90000 is the pole, as the sample-point
// tests show.
struct View {
    int32_t lat, lon;
};

// Where two flatmaps of a disc of radius r first differ ("" when they do not):
// the pel as (x, y) from the centre and both values.
std::string FirstDifference(const std::vector<uint8_t> &pass, const std::vector<uint8_t> &ref,
                            int32_t r) {
    // The mismatch is returned as text rather than a bool, so the ASSERT_EQ against "" prints the
    // reason.
    if (pass.size() != ref.size()) return "sizes differ";
    // The shared stride drawSurfaces.rowBytes is used for both buffers, so the reference must be
    // written with the same stride as the pass.
    const auto rowBytes = static_cast<std::size_t>(drawSurfaces.rowBytes);
    for (std::size_t i = 0; i < pass.size(); i++) {
        if (pass[i] == ref[i]) continue;
        // An index becomes an offset from the centre. For r = 1, index rowBytes + 1 is (0, 0).
        const auto y = static_cast<int32_t>(i / rowBytes) - r;
        const auto x = static_cast<int32_t>(i % rowBytes) - r;
        return "pel (" + std::to_string(x) + ", " + std::to_string(y) + "): pass " +
               std::to_string(pass[i]) + ", reference " + std::to_string(ref[i]);
    }
    // Empty means every byte matched.
    return "";
}

class GlobePassTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite. The 1100 x 1100 client leaves room for the largest disc
    // tested (r = 511, 1023 pels) with a margin on each side.
    static void SetUpTestSuite() {
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessSetClientSize(1100, 1100);
        displaySettings.clientWidth = 1100;
        displaySettings.clientHeight = 1100;
        BuiltInWorld();
        // The colour tables are built once per run, before any pass.
        DrawState ds;
        // The DrawState here serves only to run SetUpColours. The tables go into the global
        // colourSetup, and ds.coloursSetUp reports whether it succeeded.
        SetUpColours(ds);
        ASSERT_TRUE(ds.coloursSetUp);
    }
    // Six display settings are saved and then zeroed. Offsets of 0 give the known zone that
    // Configure also uses, and TearDown puts back the saved values.
    void SetUp() override {
        saved.diag = displaySettings.DIAG;
        saved.test = displaySettings.TEST;
        saved.showDraw = displaySettings.SHOWDRAW;
        saved.gmt = displaySettings.GMTOFFSET;
        saved.day = displaySettings.DAYOFFSET;
        saved.user = displaySettings.USEROFFSET;
        displaySettings.DIAG = 0;
        displaySettings.TEST = 0;
        displaySettings.SHOWDRAW = 0;
        displaySettings.GMTOFFSET = 0;
        displaySettings.DAYOFFSET = 0;
        displaySettings.USEROFFSET = 0;
        // Cleared so that every pass runs to its end unless a test sets the interrupt itself.
        drawInterrupt = 0;
        SetUniversalClock(&FixedClock);
    }
    void TearDown() override {
        displaySettings.DIAG = saved.diag;
        displaySettings.TEST = saved.test;
        displaySettings.SHOWDRAW = saved.showDraw;
        displaySettings.GMTOFFSET = saved.gmt;
        displaySettings.DAYOFFSET = saved.day;
        displaySettings.USEROFFSET = saved.user;
        drawInterrupt = 0;
        // The fixed clock is removed, so tests outside the fixture use whatever clock is otherwise
        // set.
        SetUniversalClock(nullptr);
        // Configure writes the global view centre directly, so it is reset here and does not leak
        // into the next test.
        viewGeometry.centreLatitude = 0;
        viewGeometry.centreLongitude = 0;
    }

    // Sets the remembered lighting, colours and view of `ds`.
    static void Configure(DrawState &ds, const Lights &l, View v, int32_t land = COLOUR_GREEN,
                          int32_t water = COLOUR_BLUE, int32_t twilight = 6000) {
        // Lighting, colours and view go into the remembered settings in ds.mem. The view also goes
        // into the global viewGeometry, so the two agree.
        ds.mem.SUNLIGHT = l.sunlight;
        ds.mem.SPACE = l.space;
        ds.mem.STARLIGHT = l.starlight;
        ds.mem.SHADING = l.shading;
        ds.mem.TWILIGHT = twilight;
        ds.mem.LANDCOLOR = land;
        ds.mem.WATERCOLOR = water;
        ds.mem.VIEWLAT = v.lat;
        ds.mem.VIEWLON = v.lon;
        // The zone for offsets 0, 0, 0, matching the zeroed GMTOFFSET and DAYOFFSET set in SetUp.
        ds.mem.zone = ZoneTimeOf(0, 0, 0);
        viewGeometry.centreLatitude = v.lat;
        viewGeometry.centreLongitude = v.lon;
    }

    // Collects what the reference needs from ds. It is called before GlobePass because a complete
    // pass leaves resumeRows at 0, as the agreement tests check.
    static RefInput InputOf(const DrawState &ds) {
        return {ds.r,
                ds.mem.VIEWLAT,
                ds.mem.VIEWLON,
                {ds.mem.SUNLIGHT != 0, ds.mem.SPACE != 0, ds.mem.STARLIGHT != 0,
                 ds.mem.SHADING != 0, ds.mem.TWILIGHT},
                ds.mem.LANDCOLOR,
                ds.mem.WATERCOLOR,
                ds.mem.zone,
                ds.resumeRows};
    }

    // Runs the real pass and the reference from the same square-root start,
    // random state, flatmap and error shares, `passes` times in a row, and
    // compares pels, shares and the final states.
    static void ExpectPassMatchesReference(DrawState &ds, int passes = 1,
                                           RefGlobe *notes = nullptr) {
        // Copies of the starting background and error shares. They carry over between passes, so a
        // second pass is compared on top of the first pass's carried errors.
        std::vector<uint8_t> refFlat = drawSurfaces.flatmap;
        std::vector<int32_t> refErrors = drawSurfaces.errorArray;
        // The start value depends on the radius and is shifted by one for each repeated pass. For
        // r = 31 the passes start at 331, then 332.
        const int32_t sqrtStart = 300 + ds.r;
        const uint32_t random = 0x9e3779b9u ^ static_cast<uint32_t>(ds.r);
        for (int i = 0; i < passes; i++) {
            SetSqrtStartValue(sqrtStart + i);
            SetRandomState(random + i);
            const RefInput in = InputOf(ds);
            // A failure here ends only this helper. Callers that loop, such as the every-radius
            // test, check HasFatalFailure themselves.
            ASSERT_EQ(GlobePass(ds), kPassComplete);
            // The state the pass left behind is read before both values are reset for the
            // reference run.
            const int32_t passSqrt = SqrtStartValue();
            const uint32_t passRandom = RandomState();

            // Same start value and random state as the pass, so both draw the same noise and the
            // same first square root.
            SetSqrtStartValue(sqrtStart + i);
            SetRandomState(random + i);
            // Notes are collected only on the last pass, so the caller sees the final picture.
            ASSERT_EQ(ReferenceGlobe(in, BuiltInWorld(), refFlat, drawSurfaces.rowBytes, refErrors,
                                     i + 1 == passes ? notes : nullptr),
                      0);
            // FirstDifference names the first differing pel and both values, then the whole error
            // array is compared.
            ASSERT_EQ(FirstDifference(drawSurfaces.flatmap, refFlat, ds.r), "") << "pass " << i;
            ASSERT_EQ(drawSurfaces.errorArray, refErrors) << "pass " << i;
            // Equal end states mean both took the same number of random draws and left the same
            // square-root start.
            EXPECT_EQ(passRandom, RandomState());
            EXPECT_EQ(passSqrt, SqrtStartValue());
        }
    }

    struct {
        uint8_t diag, test, showDraw;
        int32_t gmt, day, user;
    } saved;
};

// The pel (x, y) of the flatmap.
uint8_t FlatPel(const DrawState &ds, int32_t x, int32_t y) {
    // Offsets from the centre: y = -r is the flatmap's first row and y = r its last. For r = 100,
    // (0, 100) is index 200 x rowBytes + 100.
    return drawSurfaces.flatmap[(ds.r + y) * drawSurfaces.rowBytes + ds.r + x];
}

// ---------------------------------------------------------------------------
// Pel-for-pel agreement with the reference.

struct AgreementCase {
    int32_t r;
    View view;
};

class GlobePassAgreement : public GlobePassTest,
                           public ::testing::WithParamInterface<AgreementCase> {};

// Each light gets a freshly prepared state, so no error shares or resume point carry over between
// lights.
TEST_P(GlobePassAgreement, EveryLightMatchesTheReference) {
    const AgreementCase c = GetParam();
    for (const Lights &l : kLightCases) {
        SCOPED_TRACE(l.name);
        DrawState ds;
        PrepareGlobe(ds, c.r, BuiltInWorld());
        Configure(ds, l, c.view);
        // Two passes in a row only for radii up to 100, so carried errors and end states are
        // checked on the smaller globes.
        ExpectPassMatchesReference(ds, c.r <= 100 ? 2 : 1);
        // A complete pass leaves no resume point.
        EXPECT_EQ(ds.resumeRows, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RadiiAndViews, GlobePassAgreement,
    ::testing::Values(AgreementCase{1, {0, 0}}, AgreementCase{1, {45000, 0}},
                      AgreementCase{2, {0, 0}}, AgreementCase{2, {90000, 0}},
                      AgreementCase{31, {0, 0}}, AgreementCase{31, {45000, 0}},
                      AgreementCase{31, {-90000, 0}}, AgreementCase{31, {-30000, 150000}},
                      AgreementCase{100, {0, 0}}, AgreementCase{100, {45000, 0}},
                      AgreementCase{100, {90000, 0}}, AgreementCase{100, {0, -120000}},
                      AgreementCase{100, {20000, 100000}}, AgreementCase{511, {0, 0}},
                      AgreementCase{511, {45000, 0}}, AgreementCase{511, {90000, 0}},
                      AgreementCase{511, {-40000, -170000}}),
    [](const ::testing::TestParamInfo<AgreementCase> &param) {
        const AgreementCase &c = param.param;
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
        // about the insert that "literal" + std::string makes.
        auto name = [](int32_t v) {
            // Parameter names may hold only letters, digits and underscores, so a minus sign
            // becomes "m". The case r 31 at {-30000, 150000} is named r31_latm30000_lon150000.
            std::string text = v < 0 ? "m" : "";
            return text.append(std::to_string(std::abs(v)));
        };
        std::string text = "r";
        text.append(std::to_string(c.r)).append("_lat").append(name(c.view.lat));
        return text.append("_lon").append(name(c.view.lon));
    });

TEST_F(GlobePassTest, ColoursTwilightsAndPalettesMatchTheReference) {
    struct ColourCase {
        int32_t land, water, twilight;
    };
    const ColourCase colours[] = {{COLOUR_GRAY, COLOUR_GRAY, 6000},
                                  {COLOUR_WHITE, COLOUR_CYAN, 0},
                                  {COLOUR_YELLOW, COLOUR_BLACK, 18000},
                                  {COLOUR_RED, COLOUR_PINK, 833},
                                  {COLOUR_BLACK, COLOUR_GRAY, 12000}};
    // The 16-colour build overwrites the global colourSetup. The 256-colour set-up is kept here
    // and restored at the end.
    const ColourSetup saved256 = colourSetup;
    for (int palette : {256, 16}) {
        // The 256-colour set-up from SetUpTestSuite is used first; only the second round rebuilds
        // the tables.
        if (palette == 16) ColourSetUp(PaletteColours(kDisplayPalette16), colourSetup);
        for (const ColourCase &c : colours) {
            for (const Lights &l : kLightCases) {
                SCOPED_TRACE(std::string(l.name) + " palette " + std::to_string(palette) +
                             " land " + std::to_string(c.land));
                DrawState ds;
                PrepareGlobe(ds, 60, BuiltInWorld());
                Configure(ds, l, {30000, 20000}, c.land, c.water, c.twilight);
                // Radius 60 with a tilted view and two passes, for each colour pair, twilight and
                // light.
                ExpectPassMatchesReference(ds, 2);
            }
        }
    }
    colourSetup = saved256;
}

TEST_F(GlobePassTest, ResumedPassMatchesTheReferenceBelowTheResumePoint) {
    for (const Lights &l : kLightCases) {
        SCOPED_TRACE(l.name);
        DrawState ds;
        PrepareGlobe(ds, 100, BuiltInWorld());
        Configure(ds, l, {45000, 10000});
        // 0xEE marks pels the pass never wrote.
        std::fill(drawSurfaces.flatmap.begin(), drawSurfaces.flatmap.end(), 0xEE);
        // 37 rows count as already drawn, so the pass starts at y = 63.
        ds.resumeRows = 37;
        ExpectPassMatchesReference(ds);
        // Rows above the resume point are untouched.
        for (int32_t y = 100; y > 100 - 37; y--)
            EXPECT_EQ(FlatPel(ds, 0, y), 0xEE) << y;
        EXPECT_NE(FlatPel(ds, 0, 100 - 37), 0xEE);
    }
}

// ---------------------------------------------------------------------------
// Every radius.

// Every radius from 1 to 128, then every 29th up to 511 and 511, in every
// light, each with a view of its own (untilted, tilted, from a pole). The
// radii n = s^2 + 2s (3, 8, 15, ...) are where the square root of a row's
// half-width depends on its start value.
TEST_F(GlobePassTest, PassMatchesTheReferenceOnEveryRadius) {
    // Indexed by r % 4, so neighbouring radii get different views.
    constexpr View kViews[] = {{0, 0}, {35000, -60000}, {-90000, 20000}, {12000, 170000}};
    std::vector<int32_t> radii;
    // 1 to 128, then 150, 179 and so on up to 498, then 511: 142 radii in all.
    for (int32_t r = 1; r <= 128; r++)
        radii.push_back(r);
    for (int32_t r = 150; r <= 511; r += 29)
        radii.push_back(r);
    radii.push_back(511);
    for (int32_t r : radii) {
        for (const Lights &l : kLightCases) {
            SCOPED_TRACE(std::string(l.name) + " r " + std::to_string(r));
            DrawState ds;
            PrepareGlobe(ds, r, BuiltInWorld());
            Configure(ds, l, kViews[r % 4]);
            ExpectPassMatchesReference(ds);
            // Stops at the first fatal mismatch, because the failed ASSERT returned only from the
            // helper and further radii would add only noise.
            if (HasFatalFailure()) return;
        }
    }
}

// ---------------------------------------------------------------------------
// The pass's square root: LSQRT's result and new start value, from any start.

TEST(GlobeWarmSqrt, AgreesWithLsqrtFromEveryKindOfStart) {
    // The global start value is restored at the end, so later tests start from where they expect.
    const int32_t saved = SqrtStartValue();
    // WarmSqrt keeps its start value in a caller's variable rather than the global. It must return
    // LSQRT's result and leave that variable where LSQRT leaves the global one.
    auto expectSame = [](int32_t n, int32_t start) {
        SetSqrtStartValue(start);
        const int32_t expected = LSQRT(n);
        int32_t local = start;
        ASSERT_EQ(WarmSqrt(n, local), expected) << "n " << n << " start " << start;
        ASSERT_EQ(local, SqrtStartValue()) << "n " << n << " start " << start;
    };
    // Includes negative arguments and every n up to 69999, from small, middling and large starts.
    for (int32_t n = -5; n < 70000; n++)
        for (int32_t start : {3, 4, 7, 100, 300, 16368})
            expectSame(n, start);
    // Where n + 1 is a square (s + 1)^2 the start decides between s and s + 1.
    for (int32_t s = 3; s < 16400; s += 7)
        for (int32_t start : {s - 2, s - 1, s, s + 1, s + 2, s + 3, 2 * s, 300, 16368})
            if (start >= 1) expectSame(s * s + 2 * s, start);
    // A linear congruential generator with a fixed seed, so the 200000 random cases are the same
    // on every run.
    uint32_t state = 12345;
    for (int i = 0; i < 200000; i++) {
        state = state * 1664525u + 1013904223u;
        // 270000000 is just above 511 x 512 x 1024 = 267911168, the rr1x1024 of the largest radius
        // tested.
        const int32_t n = static_cast<int32_t>(state % 270000000u);
        state = state * 1664525u + 1013904223u;
        expectSame(n, 1 + static_cast<int32_t>(state % 20000u));
    }
    SetSqrtStartValue(saved);
}

// ---------------------------------------------------------------------------
// Light table.

TEST(GlobeLightTable, TwilightSteps) {
    // Each twilight angle maps to a non-positive step of the light table. A twilight of 0 gives
    // step 0, which means no band.
    const struct {
        int32_t twilight, step;
    } cases[] = {{0, 0}, {833, -3}, {6000, -26}, {12000, -53}, {18000, -79}};
    for (const auto &c : cases)
        EXPECT_EQ(TwilightStep(c.twilight), c.step) << c.twilight;
    EXPECT_EQ(AstronomicalTwilightStep(), -79);
}

// Steps can be negative, so the table is indexed by step + kLightCosSteps.
TEST(GlobeLightTable, LevelsAtTellingSteps) {
    const struct {
        GlobeLighting light;
        int32_t step, level;
    } cases[] = {
        // Flat light everywhere.
        {{false, false, false, false, 6000}, -256, 255},
        {{false, false, false, false, 6000}, 0, 255},
        {{false, false, false, false, 6000}, 256, 255},
        // Shading alone: a ramp from 35 to 255.
        {{false, false, false, true, 6000}, -256, 35},
        {{false, false, false, true, 6000}, 0, 145},
        {{false, false, false, true, 6000}, 256, 255},
        // Sun, twilight 6 degrees.
        {{true, false, false, false, 6000}, -27, 127},
        {{true, false, false, false, 6000}, -26, 187},
        {{true, false, false, false, 6000}, -1, 200},
        {{true, false, false, false, 6000}, 0, 255},
        {{true, false, false, false, 6000}, -256, 127},
        {{true, true, false, true, 6000}, -27, 0},
        {{true, true, false, true, 6000}, -26, 40},
        {{true, true, false, true, 6000}, -1, 59},
        {{true, true, false, true, 6000}, 0, 60},
        {{true, true, false, true, 6000}, 256, 255},
        // Starlight does not change the table.
        {{true, true, true, true, 6000}, -26, 40},
        {{true, true, false, false, 6000}, -27, 0},
        {{true, true, false, false, 6000}, -26, 30 + 53 * 170 / 78},
        {{true, false, false, true, 6000}, -27, 63},
        {{true, false, false, true, 6000}, 256, 255},
        // No twilight band: step 0 is day, step -1 night.
        {{true, false, false, false, 0}, 0, 255},
        {{true, false, false, false, 0}, -1, 127},
        {{true, true, false, false, 0}, -1, 0},
        {{true, true, false, true, 0}, 0, 79 * 255 / 335},
        {{true, true, false, true, 0}, -1, 0},
    };
    for (const auto &c : cases) {
        LightTable table;
        BuildLightTable(c.light, table);
        EXPECT_EQ(table[c.step + kLightCosSteps], c.level)
            << "sun " << c.light.sunlight << " space " << c.light.space << " 3-D "
            << c.light.shading << " twilight " << c.light.twilight << " step " << c.step;
    }
}

// The second argument says whether the Sun is known. Without it, sun, space and starlight are
// dropped, while shading and the twilight value are kept.
TEST(GlobeLightTable, WithoutTheSunTheLightingIsThatOfSunlightOff) {
    const GlobeLighting all{true, true, true, true, 6000};
    const GlobeLighting known = EffectiveLighting(all, true);
    EXPECT_TRUE(known.sunlight && known.space && known.starlight && known.shading);
    const GlobeLighting unknown = EffectiveLighting(all, false);
    EXPECT_FALSE(unknown.sunlight || unknown.space || unknown.starlight);
    EXPECT_TRUE(unknown.shading);
    EXPECT_EQ(unknown.twilight, 6000);
    // With shading off as well, nothing is left on: the flat light.
    const GlobeLighting flat = EffectiveLighting({true, true, false, false, 0}, false);
    EXPECT_FALSE(flat.sunlight || flat.space || flat.starlight || flat.shading);
}

// The map has 5 columns per degree, centred on column 899 and row 449. For example, -30000 gives
// 899 - 150 = 749, and 45000 gives 449 + 225 = 674. The map edges give columns 0 and 1799 and rows
// 0 and 899.
TEST(GlobeMapSample, TellingPositions) {
    const struct {
        int32_t longitude, latitude, column, row;
    } cases[] = {
        {0, 0, 899, 449},           {-30000, 0, 749, 449},      {180000, 90000, 1799, 899},
        {-180000, -90000, 0, 0},    {179999, 89999, 1798, 898}, {90000, 45000, 1349, 674},
        {-90000, -45000, 449, 224},
    };
    for (const auto &c : cases) {
        const MapSample s = MapSampleAt(c.longitude, c.latitude);
        EXPECT_EQ(s.column, c.column) << c.longitude;
        EXPECT_EQ(s.row, c.row) << c.latitude;
    }
}

// ---------------------------------------------------------------------------
// Sample points of the inversion (through the reference, which the pass
// matches pel for pel).

TEST_F(GlobePassTest, SamplePointsOfAnUntiltedGlobe) {
    DrawState ds;
    PrepareGlobe(ds, 511, BuiltInWorld());
    Configure(ds, kLightCases[0], {0, 0});
    RefGlobe notes;
    ExpectPassMatchesReference(ds, 1, &notes);

    // The centre pel looks at 0, 0, the map centre.
    const RefPel &centre = notes.At(0, 0);
    EXPECT_EQ(centre.longitude, 0);
    EXPECT_EQ(centre.latitude, 0);
    EXPECT_EQ(centre.column, 899);
    EXPECT_EQ(centre.row, 449);
    // 256 is about half of 511, and an arc sine of one half is 30 degrees, so this pel samples 30
    // W.
    const RefPel &left = notes.At(-256, 0);
    EXPECT_EQ(left.longitude, -30000);
    EXPECT_EQ(left.column, 749);
    // The middle row is one parallel: the equator.
    for (int32_t x = -notes.halfWidths[511]; x <= notes.halfWidths[511]; x++)
        EXPECT_EQ(notes.At(x, 0).latitude, 0) << x;
    // The top row: half-width 22, every pel on the pole.
    EXPECT_EQ(notes.halfWidths[0], 22);
    // Every pel of the top row samples latitude 90000, which is map row 899.
    for (int32_t x = -22; x <= 22; x++) {
        EXPECT_EQ(notes.At(x, 511).latitude, 90000) << x;
        EXPECT_EQ(notes.At(x, 511).row, 899) << x;
    }
    // The top row's half-width of 22 ends the disc there.
    EXPECT_FALSE(notes.At(23, 511).inDisc);
}

TEST_F(GlobePassTest, SamplePointsSeenFromThePole) {
    DrawState ds;
    PrepareGlobe(ds, 511, BuiltInWorld());
    Configure(ds, kLightCases[0], {90000, 0});
    RefGlobe notes;
    ExpectPassMatchesReference(ds, 1, &notes);

    // Seen from the pole, the middle row runs along the 90 W and 90 E meridians. Latitude rises
    // toward the centre, which lies just short of the pole.
    const int32_t w = notes.halfWidths[511];
    int32_t previous = -1;
    for (int32_t x = -w; x < 0; x++) {
        EXPECT_EQ(notes.At(x, 0).longitude, -90000) << x;
        EXPECT_EQ(notes.At(-x, 0).longitude, 90000) << x;
        EXPECT_GE(notes.At(x, 0).latitude, previous) << x;
        previous = notes.At(x, 0).latitude;
    }
    // At the limb the sample lies near the equator, below 10 degrees.
    EXPECT_LT(notes.At(-w, 0).latitude, 10000);
    EXPECT_EQ(notes.At(0, 0).longitude, 0);
    EXPECT_LT(notes.At(0, 0).latitude, 90000);
    EXPECT_GT(notes.At(0, 0).latitude, 89000);
}

// A drawing state that does not fit its surfaces is refused before a pel is
// written: the pass never indexes rows, error shares or the map it lacks.
TEST_F(GlobePassTest, StateThatDoesNotFitTheSurfacesIsRefused) {
    // A bitmap with no bits, used by the "world not unpacked" case.
    const WorldBitmap unpacked; // no bits
    const struct {
        const char *what;
        void (*spoil)(DrawState &ds, const WorldBitmap &unpacked);
    } cases[] = {
        {"radius 0", [](DrawState &ds, const WorldBitmap &) { ds.r = 0; }},
        {"radius above 511", [](DrawState &ds, const WorldBitmap &) { ds.r = 600; }},
        {"radius of other surfaces", [](DrawState &ds, const WorldBitmap &) { ds.r = 51; }},
        {"no world", [](DrawState &ds, const WorldBitmap &) { ds.world = nullptr; }},
        {"world not unpacked", [](DrawState &ds, const WorldBitmap &w) { ds.world = &w; }},
        {"negative resume point", [](DrawState &ds, const WorldBitmap &) { ds.resumeRows = -1; }},
        {"resume point below the disc",
         [](DrawState &ds, const WorldBitmap &) { ds.resumeRows = 2 * ds.r + 2; }},
        {"flatmap a row short",
         [](DrawState &, const WorldBitmap &) {
             // The flatmap is shortened by one row, so it no longer fits the radius of 50.
             drawSurfaces.flatmap.resize(drawSurfaces.flatmap.size() - drawSurfaces.rowBytes);
         }},
        {"error array a share short",
         [](DrawState &, const WorldBitmap &) { drawSurfaces.errorArray.pop_back(); }},
        {"no error array", [](DrawState &, const WorldBitmap &) { drawSurfaces.errorArray = {}; }},
    };
    // Each case spoils one part of a state that is fine otherwise, then checks the refusal and
    // that neither buffer changed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DrawState ds;
        PrepareGlobe(ds, 50, BuiltInWorld());
        Configure(ds, kLightCases[3], {0, 0});
        // The marker fill makes any pel written before the refusal show up.
        std::fill(drawSurfaces.flatmap.begin(), drawSurfaces.flatmap.end(), 0xEE);
        c.spoil(ds, unpacked);
        // The copies are taken after spoiling, so the comparison is against the spoiled buffers
        // themselves.
        const std::vector<uint8_t> flat = drawSurfaces.flatmap;
        const std::vector<int32_t> errors = drawSurfaces.errorArray;
        EXPECT_EQ(GlobePass(ds), kPassRefused);
        EXPECT_EQ(drawSurfaces.flatmap, flat);
        EXPECT_EQ(drawSurfaces.errorArray, errors);
    }
}

TEST_F(GlobePassTest, AGlobeOfRadiusOneHasThreeRowsOfThree) {
    DrawState ds;
    PrepareGlobe(ds, 1, BuiltInWorld());
    Configure(ds, kLightCases[1], {0, 0});
    RefGlobe notes;
    ExpectPassMatchesReference(ds, 1, &notes);
    // A radius of 1 gives three rows, each with half-width 1. DiscHalfWidth agrees on all three.
    EXPECT_EQ(notes.halfWidths, (std::vector<int32_t>{1, 1, 1}));
    for (int32_t y = -1; y <= 1; y++)
        EXPECT_EQ(DiscHalfWidth(ds, y), 1) << y;
}

// A world with land only at the given map pels.
WorldBitmap WorldWithLandAt(std::initializer_list<MapSample> land) {
    // Bits are stored most significant first: column c sits in byte c / 8 under mask 0x80 >> (c %
    // 8). Column 899 is byte 112, mask 0x10.
    WorldBitmap world;
    world.bits = std::make_unique<uint8_t[]>(WORLD_BITMAP_BYTES);
    std::fill_n(world.bits.get(), WORLD_BITMAP_BYTES, 0);
    for (const MapSample &s : land)
        world.bits[s.row * WORLD_ROW_BYTES + s.column / 8] |= uint8_t(0x80 >> (s.column % 8));
    return world;
}

TEST_F(GlobePassTest, ThePassSamplesTheTellingMapPels) {
    // One land pel at the centre of the map, one at 30 W on the equator, and
    // the whole top row: the pass must show them at the centre pel, at x =
    // -256 of the middle row, and along the whole top row.
    WorldBitmap world = WorldWithLandAt({{899, 449}, {749, 449}});
    // Row 899 is latitude 90000, so every top-row pel, which all sample the pole, falls on land.
    for (int32_t c = 0; c < WORLD_WIDTH; c++)
        world.bits[899 * WORLD_ROW_BYTES + c / 8] |= uint8_t(0x80 >> (c % 8));
    DrawState ds;
    PrepareGlobe(ds, 511, world);
    Configure(ds, kLightCases[0], {0, 0});
    // No reference is used here: the pels are checked against the shade tables directly.
    ASSERT_EQ(GlobePass(ds), kPassComplete);
    const ShadeTable &green = colourSetup.tables.shades[HUE_GREEN];
    const ShadeTable &blue = colourSetup.tables.shades[HUE_BLUE];
    // Flat light shows step 127 of each table, so land at the centre and at x = -256 is green.
    EXPECT_EQ(FlatPel(ds, 0, 0), green[127]);
    EXPECT_EQ(FlatPel(ds, -256, 0), green[127]);
    // Past x = -256 and on the 30 E side there is no land pel, so the water colour shows.
    EXPECT_EQ(FlatPel(ds, -300, 0), blue[127]);
    EXPECT_EQ(FlatPel(ds, 256, 0), blue[127]);
    for (int32_t x = -22; x <= 22; x++)
        EXPECT_EQ(FlatPel(ds, x, 511), green[127]) << x;
    // The row just below the top samples below map row 899, which is water here.
    EXPECT_EQ(FlatPel(ds, 0, 510), blue[127]);
}

// ---------------------------------------------------------------------------
// Lighting rules on the real pass.

TEST_F(GlobePassTest, FlatLightUsesStep127AndNoNoise) {
    for (View v : {View{0, 0}, View{45000, 30000}}) {
        DrawState ds;
        PrepareGlobe(ds, 200, BuiltInWorld());
        Configure(ds, kLightCases[0], v);
        // Flat light must draw no noise, so the random state is unchanged by the pass.
        const uint32_t random = RandomState();
        ASSERT_EQ(GlobePass(ds), kPassComplete);
        EXPECT_EQ(RandomState(), random);
        const int32_t landIndex = colourSetup.tables.shades[HUE_GREEN][127];
        const int32_t waterIndex = colourSetup.tables.shades[HUE_BLUE][127];
        int land = 0, water = 0;
        for (int32_t y = -200; y <= 200; y++) {
            const int32_t w = DiscHalfWidth(ds, y);
            for (int32_t x = -w; x <= w; x++) {
                const uint8_t pel = FlatPel(ds, x, y);
                land += pel == landIndex;
                water += pel == waterIndex;
            }
        }
        // The count of disc pels, which must be the sum of land and water pels, leaving no third
        // colour.
        int pels = 0;
        for (int32_t y = -200; y <= 200; y++)
            pels += 2 * DiscHalfWidth(ds, y) + 1;
        EXPECT_EQ(land + water, pels);
        EXPECT_GT(land, 0);
        EXPECT_GT(water, 0);
    }
}

TEST_F(GlobePassTest, GrayLandInFlatLightIsStep63OfTheWhiteTable) {
    DrawState ds;
    PrepareGlobe(ds, 100, BuiltInWorld());
    Configure(ds, kLightCases[0], {0, 0}, COLOUR_GRAY, COLOUR_BLUE);
    RefGlobe notes;
    ExpectPassMatchesReference(ds, 1, &notes);
    const int32_t grey = colourSetup.tables.shades[HUE_WHITE][63];
    const int32_t water = colourSetup.tables.shades[HUE_BLUE][127];
    std::set<int32_t> seen;
    for (int32_t y = -100; y <= 100; y++)
        for (int32_t x = -notes.halfWidths[100 - y]; x <= notes.halfWidths[100 - y]; x++)
            seen.insert(FlatPel(ds, x, y));
    // Exactly two colours appear: grey land from step 63 of the white table, and blue water at
    // step 127.
    EXPECT_EQ(seen, (std::set<int32_t>{grey, water}));
}

// Which kind of pel each disc pel is, by the level the reference noted.
struct LevelCensus {
    int day = 0, night = 0, band = 0;
};

TEST_F(GlobePassTest, SunlightAloneIsSolidByDayAndNightAndDitheredInTwilight) {
    DrawState ds;
    PrepareGlobe(ds, 300, BuiltInWorld());
    Configure(ds, kLightCases[2], {0, 0});
    RefGlobe notes;
    ExpectPassMatchesReference(ds, 1, &notes);
    const ShadeTable &green = colourSetup.tables.shades[HUE_GREEN];
    const ShadeTable &blue = colourSetup.tables.shades[HUE_BLUE];
    LevelCensus census;
    for (int32_t y = -300; y <= 300; y++) {
        const int32_t w = notes.halfWidths[300 - y];
        for (int32_t x = -w; x <= w; x++) {
            const RefPel &p = notes.At(x, y);
            const uint8_t pel = FlatPel(ds, x, y);
            // Level 255 is full day, at step 127. Level 127 is night in sunlight alone, at step
            // 63. Any other level lies in the twilight band, whose table entries run from 187 to
            // 200 for a twilight of 6000.
            if (p.level == 255) {
                census.day++;
                EXPECT_TRUE(pel == green[127] || pel == blue[127]);
            } else if (p.level == 127) {
                census.night++;
                EXPECT_TRUE(pel == green[63] || pel == blue[63]);
            } else {
                census.band++;
                EXPECT_TRUE(p.level >= 160 && p.level <= 200) << p.level;
            }
        }
    }
    EXPECT_GT(census.day, 0);
    EXPECT_GT(census.night, 0);
    EXPECT_GT(census.band, 0);
}

TEST_F(GlobePassTest, SpaceNightIsBlackAndStarlightGreysOnlyTheLand) {
    // In space, night water must take this colour index. Its brightness is 0 in the display
    // palette.
    const int32_t darkest = DarkestColourIndex(colourSetup);
    const ShadeTable &white = colourSetup.tables.shades[HUE_WHITE];
    for (bool starlight : {false, true}) {
        SCOPED_TRACE(starlight ? "starlight" : "space");
        DrawState ds;
        PrepareGlobe(ds, 300, BuiltInWorld());
        Configure(ds, kLightCases[starlight ? 6 : 4], {0, 0});
        RefGlobe notes;
        ExpectPassMatchesReference(ds, 1, &notes);
        int nightLand = 0, nightWater = 0;
        int64_t greySum = 0;
        for (int32_t y = -300; y <= 300; y++) {
            const int32_t w = notes.halfWidths[300 - y];
            for (int32_t x = -w; x <= w; x++) {
                const RefPel &p = notes.At(x, y);
                // Only pels whose level is 0 are looked at, which means full night.
                if (p.level > 0) continue;
                const uint8_t pel = FlatPel(ds, x, y);
                // The reference notes whether the map was read at all. At night it is read only
                // when starlight needs the land.
                EXPECT_EQ(p.sampled, starlight) << "the map is read only for starlight";
                const bool land =
                    p.sampled &&
                    ((BuiltInWorld().bits[p.row * 228 + p.column / 8] >> (7 - p.column % 8)) & 1);
                if (!land) {
                    EXPECT_EQ(pel, darkest);
                    nightWater++;
                    continue;
                }
                nightLand++;
                // Starlit land is drawn from the white table. Its average brightness must lie
                // within 4 of starlightLevel, which is 63 with more than 16 colours and 43
                // otherwise.
                EXPECT_NE(std::find(white.begin(), white.end(), pel), white.end());
                greySum += colourSetup.brightness[pel];
            }
        }
        EXPECT_GT(nightWater, 0);
        if (starlight) {
            ASSERT_GT(nightLand, 0);
            EXPECT_NEAR(double(greySum) / nightLand, colourSetup.starlightLevel, 4.0);
        }
    }
}

// ---------------------------------------------------------------------------
// Interruption, resumption and the rows shown.

TEST_F(GlobePassTest, AnInterruptWithoutShowdrawKeepsTheResumePoint) {
    DrawState ds;
    PrepareGlobe(ds, 50, BuiltInWorld());
    Configure(ds, kLightCases[1], {0, 0});
    std::fill(drawSurfaces.flatmap.begin(), drawSurfaces.flatmap.end(), 0xEE);
    ds.resumeRows = 7;
    // With the interrupt already set, the pass draws one row and then stops.
    drawInterrupt = 1;
    EXPECT_EQ(GlobePass(ds), kPassInterrupted);
    // Without SHOWDRAW the resume point is left at 7, not moved to the drawn row.
    EXPECT_EQ(ds.resumeRows, 7);
    // Exactly the first row (y = 50 - 7) was drawn, whole.
    EXPECT_EQ(FlatPel(ds, 0, 44), 0xEE);
    EXPECT_NE(FlatPel(ds, 0, 43), 0xEE);
    EXPECT_NE(FlatPel(ds, -DiscHalfWidth(ds, 43), 43), 0xEE);
    EXPECT_NE(FlatPel(ds, DiscHalfWidth(ds, 43), 43), 0xEE);
    EXPECT_EQ(FlatPel(ds, 0, 42), 0xEE);
}

TEST_F(GlobePassTest, ACompletePassShowsEveryRowAndClearsTheResumePoint) {
    for (uint8_t showDraw : {0, 1}) {
        displaySettings.SHOWDRAW = showDraw;
        DrawState ds;
        PrepareGlobe(ds, 120, BuiltInWorld());
        // All four lights on, with a tilted view and no resume point.
        Configure(ds, kLightCases[7], {10000, 40000});
        ds.resumeRows = 0;
        ASSERT_EQ(GlobePass(ds), kPassComplete);
        EXPECT_EQ(ds.resumeRows, 0);
        Bitmap screen;
        ASSERT_EQ(HeadlessScreenCopy(screen), 0);
        // The flatmap is expected centred in the 1100-pel client, at the same offset on both axes.
        const int32_t d = drawSurfaces.d, offset = (1100 - d) / 2;
        int differing = 0;
        for (int32_t row = 0; row < d; row++)
            for (int32_t col = 0; col < d; col++)
                differing += BitmapPel(screen, offset + col, offset + row) !=
                             drawSurfaces.flatmap[row * drawSurfaces.rowBytes + col];
        EXPECT_EQ(differing, 0);
    }
}

// ---------------------------------------------------------------------------
// SUNLIGHT with no time zone known.

TEST_F(GlobePassTest, WithoutATimeZoneTheSunlitGlobeIsLitAsWithoutSunlight) {
    for (bool shading : {false, true}) {
        SCOPED_TRACE(shading ? "3-D" : "flat");
        // Both offsets unknown, so SUNLIGHT has no time to place the Sun by.
        displaySettings.GMTOFFSET = NO_VALUE;
        displaySettings.DAYOFFSET = NO_VALUE;
        DrawState ds;
        PrepareGlobe(ds, 150, BuiltInWorld());
        Configure(ds, {"all", true, true, true, shading}, {45000, 20000});
        // The remembered zone of unknown offsets, as the cycle takes it.
        ds.mem.zone = ZoneTimeOf(NO_VALUE, NO_VALUE, 0);
        // Both runs use the same start value and random state, so their pels and shares can be
        // compared with each other directly.
        SetSqrtStartValue(300);
        SetRandomState(1);
        ASSERT_EQ(GlobePass(ds), kPassComplete);
        const std::vector<uint8_t> unknown = drawSurfaces.flatmap;
        const std::vector<int32_t> unknownErrors = drawSurfaces.errorArray;

        // The second run has the lights off, with the same radius, view and shading.
        PrepareGlobe(ds, 150, BuiltInWorld());
        Configure(ds, {"sunless", false, false, false, shading}, {45000, 20000});
        SetSqrtStartValue(300);
        SetRandomState(1);
        ASSERT_EQ(GlobePass(ds), kPassComplete);
        EXPECT_EQ(drawSurfaces.flatmap, unknown);
        EXPECT_EQ(drawSurfaces.errorArray, unknownErrors);

        // And the reference, given the same unknown zone, agrees.
        PrepareGlobe(ds, 150, BuiltInWorld());
        Configure(ds, {"all", true, true, true, shading}, {45000, 20000});
        ExpectPassMatchesReference(ds);
    }
}

// ---------------------------------------------------------------------------
// Diagnostic lines.

TEST_F(GlobePassTest, DiagnosticLinesOfASunlitPass) {
    // DIAG and TEST turn on the diagnostic lines, and echo sends them to stderr, where they are
    // captured.
    displaySettings.DIAG = 1;
    displaySettings.TEST = 1;
    SetDiagEcho(true);
    DrawState ds;
    PrepareGlobe(ds, 40, BuiltInWorld());
    Configure(ds, kLightCases[3], {0, 0});
    int32_t sunLat, sunLon;
    // The Sun position is worked out from the same zone. The line prints whole degrees, so sunLat
    // / 1000.
    SUNPOS(ZoneTimeOf(0, 0, 0), false, sunLat, sunLon);
    testing::internal::CaptureStderr();
    ASSERT_EQ(GlobePass(ds), kPassComplete);
    const std::string out = testing::internal::GetCapturedStderr();
    SetDiagEcho(false);
    EXPECT_NE(out.find("Sun latitude/longitude: " + std::to_string(sunLat / 1000)),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Starting globe draw\n"), std::string::npos) << out;
    const ColourTables &t = colourSetup.tables;
    // The RandRGBW line holds the noise ranges of the red, green, blue and white step counts, in
    // that order.
    const std::string rand = "RandRGBW: " + std::to_string(NoiseRange(t.stepCounts[HUE_RED])) +
                             " " + std::to_string(NoiseRange(t.stepCounts[HUE_GREEN])) + " " +
                             std::to_string(NoiseRange(t.stepCounts[HUE_BLUE])) + " " +
                             std::to_string(NoiseRange(t.stepCounts[HUE_WHITE])) + "\n";
    EXPECT_NE(out.find(rand), std::string::npos) << out;
}

// A flat globe 199 pels across (r = 99) meets an arc-cosine argument beyond
// -1000 at the left limb pel of its bottom row, by the algorithm's own
// arithmetic: the row above leaves the square root's start value at 550, from
// which the half-width LSQRT(99) comes out as the upper neighbour 10, while
// the parallel's radius LSQRT(99 x 1024) is 318, so the ratio for x = -10 is
// 1000 x (32 x -10) / 318 = -1006. LACOS gives 0 for it (that pel and its
// mirror sample longitude 90000 beside the south pole, land either way), and
// the run's one complaint is reported at the end of the pass with DIAG on.
TEST(GlobePassRun, FlatGlobeOf199PelsReportsTheLimbArcCosineOnce) {
    // This checks the arithmetic of the comment above from the same start value 550.
    SetSqrtStartValue(550);
    EXPECT_EQ(LSQRT(99), 10);
    EXPECT_EQ(LSQRT(99 * 1024), 318);
    // Integer division truncates toward zero: -320000 / 318 is -1006.29, giving -1006.
    EXPECT_EQ(1000 * (32 * -10) / 318, -1006);

    // The renderer runs as a process of its own, with diagnostics on. Its combined output is what
    // the checks search.
    const RendererRun run =
        RunRenderer("-s 200x200 --diag -c 'set diag on' -o /dev/null --timezone '0 +0:00 UTC'");
    const std::string &output = run.output;
    ASSERT_EQ(run.status, 0) << output;
    const std::size_t complaint = output.find("Bad value to LACOS: -1006\n");
    ASSERT_NE(complaint, std::string::npos) << output;
    // A second search from just past the first complaint must find nothing.
    EXPECT_EQ(output.find("Bad value to LACOS", complaint + 1), std::string::npos) << output;
    // The complaint comes after the start line and before the draw time, so it is reported within
    // the pass.
    EXPECT_LT(output.find("Starting globe draw\n"), complaint) << output;
    EXPECT_GT(output.find("Globe draw time: "), complaint) << output;
}

TEST_F(GlobePassTest, PassStartIsRecordedAsTheTimedPassStart) {
    DrawState ds;
    PrepareGlobe(ds, 10, BuiltInWorld());
    Configure(ds, kLightCases[0], {0, 0});
    // -1 cannot be a clock reading, so the checks below fail unless the pass writes its own start.
    ds.timedPassStartMs = -1;
    // The recorded start must lie between readings taken just before and just after the pass.
    const int64_t before = MillisecondClock();
    ASSERT_EQ(GlobePass(ds), kPassComplete);
    EXPECT_GE(ds.timedPassStartMs, before);
    EXPECT_LE(ds.timedPassStartMs, MillisecondClock());
}

// ---------------------------------------------------------------------------
// Colour set-up.

TEST_F(GlobePassTest, ColourSetUpUsesTheDisplayPalette) {
    DrawState ds;
    PrepareGlobe(ds, 5, BuiltInWorld());
    ASSERT_TRUE(colourSetup.built);
    EXPECT_TRUE(DisplayPaletteFixed());
    const DisplayPalette &palette = DisplayPaletteInUse();
    EXPECT_EQ(colourSetup.tables.colours, palette.count);
    // Starlight brightness depends on the palette size: 63 with more than 16 colours, 43
    // otherwise.
    EXPECT_EQ(colourSetup.starlightLevel, palette.count > 16 ? 63 : 43);
    for (int32_t i = 0; i < palette.count; i++) {
        const Rgb &c = palette.entries[i];
        // Brightness is the largest channel, so pure green (0, 255, 0) has brightness 255.
        EXPECT_EQ(colourSetup.brightness[i], std::max({c.r, c.g, c.b})) << i;
    }
    // The darkest colour is black, and the green table's brightest step is pure green.
    EXPECT_EQ(colourSetup.brightness[DarkestColourIndex(colourSetup)], 0);
    const Rgb &g = palette.entries[colourSetup.tables.shades[HUE_GREEN][127]];
    EXPECT_TRUE(g.r == 0 && g.g == 255 && g.b == 0);
}

} // namespace
