// Colour tables and dithering: hue classes, shade tables of small palettes,
// the black entries, the colour count, the trace lines, and DitherPick's noise
// and error diffusion.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "diag/diag_print.h"
#include "earthmap/colour_tables.h"
#include "geometry/fixed_trig.h"
#include "model/display_settings.h"
#include "platform/palette.h"

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kFiller{10, 60, 200}; // a colour of no hue class

// A palette of `size` filler entries with the given entries placed in it.
std::vector<Rgb> Palette(std::size_t size, std::initializer_list<std::pair<int, Rgb>> placed) {
    std::vector<Rgb> p(size, kFiller);
    for (const auto &[index, colour] : placed)
        p.at(static_cast<std::size_t>(index)) = colour;
    return p;
}

// Runs `body` and returns the diagnostic lines it wrote.
template <typename Body>
std::string TraceOf(Body body) {
    SetDiagEcho(true);
    testing::internal::CaptureStderr();
    body();
    std::string out = testing::internal::GetCapturedStderr();
    SetDiagEcho(false);
    return out;
}

TEST(ColourTables, ShadeTargets) {
    const std::pair<int32_t, int32_t> rows[] = {{0, 0},    {1, 2},    {2, 4},     {62, 124},
                                                {63, 126}, {64, 129}, {126, 253}, {127, 255}};
    for (auto [step, target] : rows)
        EXPECT_EQ(ShadeTarget(step), target) << step;
}

TEST(ColourTables, NoiseRanges) {
    const std::pair<int32_t, int32_t> rows[] = {{1, 221}, {2, 110}, {3, 73},  {4, 55},
                                                {7, 31},  {15, 14}, {110, 2}, {111, 1},
                                                {255, 1}, {-1, 1},  {0, 1}};
    for (auto [steps, range] : rows)
        EXPECT_EQ(NoiseRange(steps), range) << steps;
}

// Shade tables of small palettes: which entry each step takes, the step
// count and the noise range, through SHADETABLE as the globe pass asks.
TEST(ColourTables, ShadeTablesOfSmallPalettes) {
    struct StepRange {
        int first, last;
        int32_t index;
    };
    const Rgb gray{128, 128, 128}, paleGray{204, 204, 204}, white{255, 255, 255};
    const struct {
        const char *what;
        std::vector<Rgb> palette;
        int32_t code;
        int32_t stepCount, noiseRange;
        std::vector<StepRange> steps;
    } rows[] = {
        {"red class of three; the tie at step 32 goes to the earlier black",
         Palette(16, {{0, kBlack}, {4, {128, 0, 0}}, {12, {255, 0, 0}}}),
         COLOUR_RED,
         2,
         110,
         {{0, 32, 0}, {33, 95, 4}, {96, 127, 12}}},
        {"white class of four",
         Palette(16, {{0, kBlack}, {7, gray}, {8, paleGray}, {15, white}}),
         COLOUR_WHITE,
         3,
         73,
         {{0, 32, 0}, {33, 82, 7}, {83, 114, 8}, {115, 127, 15}}},
        {"gray gives the white table",
         Palette(16, {{0, kBlack}, {7, gray}, {8, paleGray}, {15, white}}),
         COLOUR_GRAY,
         3,
         73,
         {{0, 32, 0}, {33, 82, 7}, {83, 114, 8}, {115, 127, 15}}},
        {"candidates out of palette order of level",
         Palette(8, {{1, {0, 0, 255}}, {3, kBlack}, {6, {0, 0, 100}}}),
         COLOUR_BLUE,
         2,
         110,
         {{0, 25, 3}, {26, 88, 6}, {89, 127, 1}}},
        {"black: the black index throughout",
         Palette(16, {{0, kBlack}, {4, {128, 0, 0}}}),
         COLOUR_BLACK,
         1,
         221,
         {{0, 127, 0}}},
        {"empty class: index 0", Palette(4, {}), COLOUR_GREEN, -1, 1, {{0, 127, 0}}},
        {"black alone", Palette(8, {{5, kBlack}}), COLOUR_CYAN, 0, 1, {{0, 127, 5}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ColourTables t;
        ASSERT_EQ(TERROVACOL(row.palette, t), 0);
        ShadeTable table;
        int32_t stepCount = 99;
        ASSERT_EQ(SHADETABLE(row.code, t, table, stepCount), 0);
        EXPECT_EQ(stepCount, row.stepCount);
        EXPECT_EQ(NoiseRange(stepCount), row.noiseRange);
        for (const StepRange &range : row.steps)
            for (int s = range.first; s <= range.last; s++)
                EXPECT_EQ(table[s], range.index) << "step " << s;
    }
}

// The first shade step (of 128) at which a candidate of `level` beats black.
int FirstStepBeyondBlack(int32_t level) {
    int s = 0;
    while (std::abs(ShadeTarget(s) - level) >= ShadeTarget(s))
        s++;
    return s;
}

// Which classes admit an entry, and at what level: each entry is set beside a
// black one, so an admitted entry makes its class two candidates and takes
// over from black at the step its level decides.
TEST(ColourTables, HueClassesAdmitByComponents) {
    constexpr int32_t NO = -1;
    const struct {
        Rgb colour;
        std::array<int32_t, HUE_CLASSES> levels; // red green blue yellow pink cyan white
    } rows[] = {
        {{0, 0, 10}, {NO, NO, 10, NO, 5, 5, NO}},
        {{15, 0, 0}, {15, NO, NO, 7, 7, NO, NO}},
        {{255, 0, 0}, {255, NO, NO, NO, NO, NO, NO}},
        {{0, 200, 0}, {NO, 200, NO, NO, NO, NO, NO}},
        {{100, 119, 0}, {NO, NO, NO, 109, NO, NO, NO}},
        {{100, 120, 0}, {NO, NO, NO, NO, NO, NO, NO}},
        {{119, 0, 100}, {NO, NO, NO, NO, 109, NO, NO}},
        {{0, 200, 181}, {NO, NO, NO, NO, NO, 190, NO}},
        {{0, 200, 180}, {NO, NO, NO, NO, NO, NO, NO}},
        {{90, 90, 90}, {NO, NO, NO, NO, NO, NO, 90}},
        {{90, 90, 91}, {NO, NO, NO, NO, NO, NO, NO}},
        {{1, 1, 1}, {NO, NO, NO, NO, NO, NO, 1}},
    };
    for (const auto &row : rows) {
        const Rgb &c = row.colour;
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        ColourTables t;
        TERROVACOL(Palette(2, {{0, kBlack}, {1, c}}), t);
        for (int h = 0; h < HUE_CLASSES; h++) {
            const int32_t level = row.levels[h];
            EXPECT_EQ(t.stepCounts[h], level == NO ? 0 : 1) << "class " << h;
            if (level == NO) continue;
            const int first = FirstStepBeyondBlack(level);
            EXPECT_EQ(t.shades[h][first - 1], 0) << "class " << h;
            EXPECT_EQ(t.shades[h][first], 1) << "class " << h;
            EXPECT_EQ(t.shades[h][127], 1) << "class " << h;
        }
    }
}

// The first black entry serves every class (and is the darkest colour index);
// the last one is the black index; the others are ignored.
TEST(ColourTables, BlackEntries) {
    const struct {
        const char *what;
        std::vector<Rgb> palette;
        bool hasBlack;
        int32_t darkest, blackIndex;
        int32_t redSteps, whiteSteps;
    } rows[] = {
        {"two black entries",
         Palette(8, {{0, {255, 255, 255}}, {1, kBlack}, {2, {128, 0, 0}}, {3, kBlack}}), true, 1, 3,
         1, 1},
        {"three black entries", Palette(8, {{2, kBlack}, {5, kBlack}, {7, kBlack}}), true, 2, 7, 0,
         0},
        // The darkest entry, the first of the two whose largest component is 30.
        {"no black entry: the darkest stands in",
         Palette(4, {{0, {255, 255, 255}}, {1, {0, 0, 40}}, {2, {30, 30, 30}}, {3, {30, 0, 0}}}),
         false, 2, 2, 0, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ColourSetup setup;
        ASSERT_EQ(ColourSetUp(row.palette, setup), 0);
        const ColourTables &t = setup.tables;
        EXPECT_EQ(DarkestColourIndex(setup), row.darkest);
        EXPECT_EQ(t.blackIndex, row.blackIndex);
        EXPECT_EQ(t.stepCounts[HUE_RED], row.redSteps);
        EXPECT_EQ(t.stepCounts[HUE_WHITE], row.whiteSteps);
        for (int h = 0; row.hasBlack && h < HUE_CLASSES; h++)
            EXPECT_EQ(t.shades[h][0], row.darkest) << "class " << h;

        ShadeTable table;
        int32_t stepCount = 0;
        ASSERT_EQ(SHADETABLE(COLOUR_BLACK, t, table, stepCount), 0);
        EXPECT_EQ(stepCount, 1);
        for (int32_t index : table)
            EXPECT_EQ(index, row.blackIndex);
    }
}

// More than 256 real colours are cut to 256; only the first 256 entries count.
TEST(ColourTables, ColourCount) {
    const struct {
        std::size_t size;
        int32_t colours;
        const char *message;
    } rows[] = {
        {16, 16, "16 colours available\n"},
        {255, 255, "255 colours available\n"},
        {256, 256, "256 colours available\n"},
        {257, 256, "More than 256 colours available\n"},
        {300, 256, "More than 256 colours available\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.size);
        std::vector<Rgb> palette = Palette(row.size, {{5, kBlack}});
        for (std::size_t i = 256; i < row.size; i++)
            palette[i] = i % 2 ? kBlack : Rgb{0, 255, 0};
        ColourSetup setup;
        const std::string trace = TraceOf([&] { ColourSetUp(palette, setup, true, false); });
        EXPECT_EQ(trace, row.message);
        EXPECT_EQ(setup.tables.colours, row.colours);
        EXPECT_EQ(setup.tables.blackIndex, 5);
        EXPECT_EQ(setup.tables.stepCounts[HUE_GREEN], 0) << "entries beyond 256 ignored";
        EXPECT_EQ(setup.starlightLevel, row.colours > 16 ? 63 : 43);
    }
}

// The trace lines, as the 16-colour display palette produces them.
TEST(ColourTables, TraceLines) {
    const std::span<const Rgb> palette = PaletteColours(kDisplayPalette16);
    const struct {
        bool diag, test;
        std::string expected;
    } rows[] = {
        {false, false, ""},
        {false, true, ""},
        {true, false, "16 colours available\n"},
        {true, true,
         "16 colours available\n"
         "Tables R,G,B,W have: 3 3 3 4\n"
         "Tables C,Y,P have: 3 3 3\n"
         "Green table (I, CTAB, CLEV):\n"
         " 0: 001 0\n"
         " 1: 005 255\n"
         " 2: 012 128\n"
         "Cols: 0 8 4 11 7 14 6 13 3 10 5 12 2 9\n"
         "16 colours total available\n"},
    };
    for (const auto &row : rows) {
        ColourSetup setup;
        EXPECT_EQ(TraceOf([&] { ColourSetUp(palette, setup, row.diag, row.test); }), row.expected)
            << row.diag << row.test;
    }
}

// The brightness table and starlight level that go with each palette.
TEST(ColourTables, SetUpFillsBrightnessAndStarlight) {
    std::vector<Rgb> seventeen(kDisplayPalette16.entries.begin(),
                               kDisplayPalette16.entries.begin() + 17);
    seventeen[16] = {30, 200, 90};
    const struct {
        std::span<const Rgb> palette;
        int32_t starlight;
        std::vector<std::pair<int, int32_t>> brightness; // (index, value)
    } rows[] = {
        {PaletteColours(kDisplayPalette16),
         43,
         {{0, 255}, {1, 0}, {8, 128}, {15, 204}, {16, 0}, {255, 0}}},
        {seventeen, 63, {{9, 128}, {16, 200}, {17, 0}}},
        {PaletteColours(kDisplayPalette256),
         63,
         {{16, 4}, {49, 251}, {253, 251}, {254, 255}, {255, 255}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.palette.size());
        ColourSetup setup;
        EXPECT_FALSE(setup.built);
        EXPECT_EQ(setup.starlightLevel, 43);
        ASSERT_EQ(ColourSetUp(row.palette, setup), 0);
        EXPECT_TRUE(setup.built);
        EXPECT_EQ(setup.starlightLevel, row.starlight);
        for (auto [index, value] : row.brightness)
            EXPECT_EQ(setup.brightness[index], value) << index;
    }
}

// Every colour code the settings allow selects its class's table; other codes
// leave the outputs alone.
TEST(ColourTables, ShadeTableOfEachCode) {
    ColourTables t;
    TERROVACOL(PaletteColours(kDisplayPalette256), t);
    const std::pair<int32_t, HueClass> rows[] = {
        {COLOUR_RED, HUE_RED},       {COLOUR_GREEN, HUE_GREEN}, {COLOUR_BLUE, HUE_BLUE},
        {COLOUR_YELLOW, HUE_YELLOW}, {COLOUR_PINK, HUE_PINK},   {COLOUR_CYAN, HUE_CYAN},
        {COLOUR_WHITE, HUE_WHITE},   {COLOUR_GRAY, HUE_WHITE},
    };
    for (auto [code, hue] : rows) {
        ShadeTable table{};
        int32_t stepCount = 0;
        ASSERT_EQ(SHADETABLE(code, t, table, stepCount), 0) << code;
        EXPECT_EQ(table, t.shades[hue]) << code;
        EXPECT_EQ(stepCount, t.stepCounts[hue]) << code;
    }
    for (int32_t code : {0, 7, COLOUR_DARKBLUE, COLOUR_PALEGRAY, -3, 16, NO_VALUE}) {
        ShadeTable table;
        table.fill(-7);
        int32_t stepCount = -7;
        EXPECT_EQ(SHADETABLE(code, t, table, stepCount), -1) << code;
        EXPECT_EQ(stepCount, -7) << code;
        EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](int32_t i) { return i == -7; }));
    }
}

// A channel over its own error rows for a disc of radius r.
struct Channel {
    ColourSetup setup;
    std::vector<int32_t> rows;
    DitherChannel ch;

    Channel(std::span<const Rgb> palette, int32_t code, int32_t r) : rows(2 * DitherRowLength(r)) {
        ColourSetUp(palette, setup);
        ShadeTable table;
        int32_t stepCount = 0;
        SHADETABLE(code, setup.tables, table, stepCount);
        DitherChannelSetUp(ch, table, stepCount, setup.brightness, rows, r);
    }
    std::vector<int32_t> Below() const { return {ch.below.begin(), ch.below.end()}; }
    std::vector<int32_t> Inherited() const { return {ch.inherited.begin(), ch.inherited.end()}; }
};

// Without noise, every step of the error bookkeeping by hand: the shares
// truncate toward zero, the carry keeps the rest, the row end hands the
// shares down, and the wanted value is clamped to 0..255.
TEST(DitherPick, ErrorDiffusionByHand) {
    Channel c(PaletteColours(kDisplayPalette16), COLOUR_WHITE,
              3); // 0 white, 1 black, 8 gray, 15 pale gray
    // A step count of 200 means noise range 1: no noise.
    DitherChannelSetUp(c.ch, c.ch.shades, 200, c.setup.brightness, c.rows, 3);
    ASSERT_EQ(c.ch.noiseRange, 1);
    const struct {
        bool newRow;
        int32_t x, level, index, carry;
        std::vector<int32_t> below; // x = -4..4
    } picks[] = {
        {false, 0, 100, 8, -14, {0, 0, 0, -5, -8, -1, 0, 0, 0}},
        {false, 1, 100, 8, -20, {0, 0, 0, -5, -15, -14, -2, 0, 0}},
        {false, 2, 150, 8, 2, {0, 0, 0, -5, -15, -14, -2, 0, 0}},
        {false, 3, 150, 8, 12, {0, 0, 0, -5, -15, -14, 2, 7, 1}},
        {true, 0, 100, 8, -20, {0, 0, 0, -8, -13, -2, 0, 0, 0}},
        {false, -1, 0, 1, 0, {0, 0, 0, -8, -13, -2, 0, 0, 0}},  // -25 clamped to 0
        {false, 3, 250, 0, 0, {0, 0, 0, -8, -13, -2, 0, 0, 0}}, // 257 clamped to 255
    };
    DitherRowStart(c.ch);
    for (const auto &p : picks) {
        SCOPED_TRACE(testing::Message() << "x " << p.x << " level " << p.level);
        if (p.newRow) {
            DitherRowEnd(c.ch);
            EXPECT_EQ(c.Inherited(), (std::vector<int32_t>{0, 0, 0, -5, -15, -14, 2, 7, 1}));
            DitherRowStart(c.ch);
            EXPECT_EQ(c.ch.carry, 0);
            EXPECT_EQ(c.Below(), std::vector<int32_t>(9, 0));
        }
        EXPECT_EQ(DitherPick(c.ch, p.x, p.level), p.index);
        EXPECT_EQ(c.ch.carry, p.carry);
        EXPECT_EQ(c.Below(), p.below);
    }

    // A later pass continues with the shares the last row left.
    DitherRowEnd(c.ch);
    DitherChannelSetUp(c.ch, c.ch.shades, 200, c.setup.brightness, c.rows, 3);
    EXPECT_EQ(c.ch.carry, 0);
    EXPECT_EQ(c.Inherited(), (std::vector<int32_t>{0, 0, 0, -8, -13, -2, 0, 0, 0}));
}

// The noise the next pick adds, for a channel of noise range `range`.
int32_t NextNoise(uint32_t seed, int32_t range) {
    SetRandomState(seed);
    return static_cast<int32_t>(LRAND(static_cast<uint32_t>(range))) - range / 2;
}

// With no error history, the first pick of a row is decided by the noise
// alone: a level of 0 can come out brighter than black and a level of 255
// darker than the brightest shade.
TEST(DitherPick, NoiseAloneMovesThePick) {
    const auto darkRed = Palette(4, {{0, kBlack}, {1, {3, 0, 0}}, {2, {255, 0, 0}}});
    const std::vector<Rgb> greys(kDisplayPalette16.entries.begin(),
                                 kDisplayPalette16.entries.begin() + 16);
    const struct {
        const char *what;
        std::vector<Rgb> palette;
        int32_t code, level, range;
        int32_t usual, other;        // the pick without noise, and the one strong noise gives
        int32_t lowNoise, highNoise; // noise in lowNoise..highNoise gives `other`
    } rows[] = {
        {"level 0, positive noise", darkRed, COLOUR_RED, 0, 110, 0, 1, 2, 54},
        {"level 255, negative noise", greys, COLOUR_WHITE, 255, 73, 0, 15, -36, -26},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        int others = 0;
        for (uint32_t seed = 0; seed < 300; seed++) {
            Channel c(row.palette, row.code, 5);
            ASSERT_EQ(c.ch.noiseRange, row.range);
            const int32_t noise = NextNoise(seed, row.range);
            SetRandomState(seed);
            DitherRowStart(c.ch);
            const int32_t index = DitherPick(c.ch, 0, row.level);
            const bool strong = noise >= row.lowNoise && noise <= row.highNoise;
            EXPECT_EQ(index, strong ? row.other : row.usual) << "noise " << noise;
            others += strong;
        }
        EXPECT_GT(others, 0);
        EXPECT_LT(others, 300);
    }
}

// Over a patch of constant level the picks average to that level, in every
// band of rows, though each pel is one of four greys.
TEST(DitherPick, AverageFollowsTheLevel) {
    constexpr int32_t r = 40;
    constexpr int32_t kBandRows = 27; // three bands of the 81 rows
    for (int32_t level : {20, 43, 63, 100, 166, 230}) {
        SCOPED_TRACE(level);
        Channel c(PaletteColours(kDisplayPalette16), COLOUR_WHITE, r);
        SetRandomState(12345);
        long total = 0;
        long band = 0;
        int rowsInBand = 0;
        for (int32_t y = r; y >= -r; y--) {
            DitherRowStart(c.ch);
            for (int32_t x = -r; x <= r; x++)
                band += c.setup.brightness[DitherPick(c.ch, x, level)];
            DitherRowEnd(c.ch);
            if (++rowsInBand == kBandRows) {
                const double mean = double(band) / (rowsInBand * (2 * r + 1));
                EXPECT_NEAR(mean, level, 2.0) << "band ending at row " << y;
                total += band;
                band = 0;
                rowsInBand = 0;
            }
        }
        EXPECT_NEAR(double(total) / ((2 * r + 1) * (2 * r + 1)), level, 2.0);
    }
}

// A channel refuses what would let a pick index outside its error rows or the
// brightness table; the refused channel picks index 0 and touches no rows.
TEST(DitherChannelSetUp, RefusesRowsTablesAndRadiiThatDoNotFit) {
    ColourSetup setup;
    ColourSetUp(PaletteColours(kDisplayPalette16), setup);
    ShadeTable table;
    int32_t steps = 0;
    ASSERT_EQ(SHADETABLE(COLOUR_WHITE, setup.tables, table, steps), 0);
    ShadeTable badShade = table;
    badShade[40] = MAX_COLOURS;
    ShadeTable negativeShade = table;
    negativeShade[0] = -1;
    const std::vector<int32_t> shortBrightness(MAX_COLOURS - 1, 0);
    const struct {
        const char *what;
        const ShadeTable &table;
        std::span<const int32_t> brightness;
        std::size_t rows;
        int32_t r;
        int result;
    } cases[] = {
        {"fits", table, setup.brightness, 2 * DitherRowLength(5), 5, 0},
        {"rows to spare", table, setup.brightness, 2 * DitherRowLength(5) + 7, 5, 0},
        {"one share short", table, setup.brightness, 2 * DitherRowLength(5) - 1, 5, -1},
        {"no rows", table, setup.brightness, 0, 5, -1},
        {"radius 0", table, setup.brightness, 2 * DitherRowLength(5), 0, -1},
        {"negative radius", table, setup.brightness, 2 * DitherRowLength(5), -3, -1},
        {"huge radius", table, setup.brightness, 2 * DitherRowLength(5), INT32_MAX, -1},
        {"shade past the palette", badShade, setup.brightness, 2 * DitherRowLength(5), 5, -1},
        {"negative shade", negativeShade, setup.brightness, 2 * DitherRowLength(5), 5, -1},
        {"short brightness table", table, shortBrightness, 2 * DitherRowLength(5), 5, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> rows(c.rows, 7);
        DitherChannel ch;
        ASSERT_EQ(DitherChannelSetUp(ch, c.table, steps, c.brightness, rows, c.r), c.result);
        if (c.result == 0) continue;
        for (int32_t x : {-6, -1, 0, 1, 6})
            EXPECT_EQ(DitherPick(ch, x, 200), 0) << x;
        EXPECT_EQ(rows, std::vector<int32_t>(c.rows, 7));
    }
}

// A pel outside the channel's row gets the shade of its level alone: no noise
// drawn, no carry, no share sent to a row that has no such column.
TEST(DitherPick, OutsideTheRowPicksTheShadeAlone) {
    Channel c(PaletteColours(kDisplayPalette16), COLOUR_WHITE, 3);
    DitherRowStart(c.ch);
    c.ch.carry = 9;
    SetRandomState(777);
    const std::vector<int32_t> before = c.rows;
    for (int32_t x : {-5, -4, 4, 5, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(x);
        for (int32_t level : {-20, 0, 100, 255, 400}) {
            const int32_t expected = c.ch.shades[std::clamp(level, 0, 255) / 2];
            EXPECT_EQ(DitherPick(c.ch, x, level), expected) << level;
        }
    }
    EXPECT_EQ(c.rows, before);
    EXPECT_EQ(c.ch.carry, 9);
    EXPECT_EQ(RandomState(), 777u);
    // The row's own ends are still dithered.
    DitherPick(c.ch, -3, 100);
    DitherPick(c.ch, 3, 100);
    EXPECT_NE(c.rows, before);
}

// The brightness table is filled from no more entries than the palette has.
TEST(BuildBrightnessTable, ColoursBeyondThePaletteAreTakenAsItsSize) {
    const std::vector<Rgb> three = {{10, 20, 30}, {200, 5, 5}, {0, 0, 0}};
    for (int32_t colours : {3, 4, 300, INT32_MAX}) {
        std::array<int32_t, MAX_COLOURS> brightness;
        brightness.fill(-1);
        BuildBrightnessTable(three, colours, brightness);
        EXPECT_EQ(brightness[0], 30) << colours;
        EXPECT_EQ(brightness[1], 200) << colours;
        EXPECT_EQ(brightness[2], 0) << colours;
        EXPECT_TRUE(std::all_of(brightness.begin() + 3, brightness.end(),
                                [](int32_t b) { return b == 0; }))
            << colours;
    }
    std::array<int32_t, MAX_COLOURS> brightness;
    brightness.fill(-1);
    BuildBrightnessTable(three, -5, brightness);
    EXPECT_TRUE(
        std::all_of(brightness.begin(), brightness.end(), [](int32_t b) { return b == 0; }));
}

} // namespace
