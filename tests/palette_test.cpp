// The display palettes: their contents, how the colour set-up sorts them, and
// the once-only selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

#include "earthmap/colour_tables.h"
#include "platform/palette.h"
#include "platform/standard_colours.h"

namespace {

bool SameColour(const Rgb &a, const Rgb &b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST(DisplayPalette, BothBeginWithTheStandardColoursAndPadWithBlack) {
    for (const DisplayPalette *p : {&kDisplayPalette16, &kDisplayPalette256}) {
        for (int i = 0; i < 16; i++)
            EXPECT_TRUE(SameColour(p->entries[i], kStandardColours[i].rgb)) << p->count << " " << i;
        for (int i = p->count; i < PALETTE_ENTRIES; i++)
            EXPECT_TRUE(SameColour(p->entries[i], {0, 0, 0})) << p->count << " " << i;
        EXPECT_EQ(PaletteColours(*p).size(), static_cast<std::size_t>(p->count));
    }
    EXPECT_EQ(kDisplayPalette16.count, 16);
    EXPECT_EQ(kDisplayPalette256.count, 256);
}

TEST(DisplayPalette, RampLevelsMissTheStandardLevels) {
    EXPECT_EQ(RampLevel(1), 4);
    EXPECT_EQ(RampLevel(2), 11);
    EXPECT_EQ(RampLevel(RAMP_STEPS), 251);
    for (int k = 1; k <= RAMP_STEPS; k++) {
        const int level = RampLevel(k);
        EXPECT_TRUE(level != 0 && level != 128 && level != 204 && level != 255) << k;
        if (k > 1) {
            const int gap = level - RampLevel(k - 1);
            EXPECT_TRUE(gap == 7 || gap == 8) << k;
        }
    }
}

TEST(DisplayPalette, EveryEntryOfTheLargePaletteIsDistinct) {
    std::set<std::tuple<int, int, int>> seen;
    for (const Rgb &c : kDisplayPalette256.entries)
        EXPECT_TRUE(seen.insert({c.r, c.g, c.b}).second)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

// The colour set-up finds in the large palette every standard shade and the
// whole ramp of each hue, plus the dark reds, greens and blues that the mixed
// hues admit; the 16-colour palette gives each hue black and two shades.
TEST(DisplayPalette, HueClassSizes) {
    const struct {
        const DisplayPalette *palette;
        std::array<int32_t, HUE_CLASSES> stepCounts; // red green blue yellow pink cyan white
    } rows[] = {
        {&kDisplayPalette16, {2, 2, 2, 2, 2, 2, 3}},
        {&kDisplayPalette256, {36, 36, 36, 42, 42, 42, 37}},
    };
    for (const auto &row : rows) {
        ColourTables t;
        ASSERT_EQ(TERROVACOL(PaletteColours(*row.palette), t), 0);
        EXPECT_EQ(t.stepCounts, row.stepCounts) << row.palette->count;
        EXPECT_EQ(t.colours, row.palette->count);
        EXPECT_EQ(t.blackIndex, StandardColourIndex(-1)) << row.palette->count;
        // Full brightness is the pure standard colour of each hue.
        const int32_t pure[HUE_CLASSES] = {2, 4, 1, 6, 3, 5, -2};
        for (int h = 0; h < HUE_CLASSES; h++)
            EXPECT_EQ(t.shades[h][SHADE_STEPS - 1], StandardColourIndex(pure[h])) << h;
    }
}

// In the large palette the pure hues and grey are shaded finely: every step
// lands within 4 levels of its target.
TEST(DisplayPalette, LargePaletteShadesFollowTheirTargets) {
    ColourTables t;
    TERROVACOL(PaletteColours(kDisplayPalette256), t);
    for (int h : {HUE_RED, HUE_GREEN, HUE_BLUE, HUE_WHITE})
        for (int s = 0; s < SHADE_STEPS; s++) {
            const Rgb &c = kDisplayPalette256.entries[t.shades[h][s]];
            const int level = std::max({c.r, c.g, c.b});
            EXPECT_LE(std::abs(level - ShadeTarget(s)), 4) << h << " " << s;
        }
}

// The selection changes freely until the colour set-up fixes it; bad sizes
// and late changes are refused without effect.
TEST(DisplayPalette, SelectionUntilFixed) {
    EXPECT_FALSE(DisplayPaletteFixed());
    EXPECT_EQ(DisplayPaletteInUse().count, 256) << "the default";
    EXPECT_EQ(SelectDisplayPalette(16), PALETTE_DONE);
    EXPECT_EQ(&DisplayPaletteInUse(), &kDisplayPalette16);
    for (int32_t bad : {0, 8, 15, 17, 255, 257, -16})
        EXPECT_EQ(SelectDisplayPalette(bad), PALETTE_BAD_SIZE) << bad;
    EXPECT_EQ(DisplayPaletteInUse().count, 16);
    EXPECT_EQ(SelectDisplayPalette(256), PALETTE_DONE);
    EXPECT_EQ(SelectDisplayPalette(16), PALETTE_DONE);

    EXPECT_EQ(&FixDisplayPalette(), &kDisplayPalette16);
    EXPECT_TRUE(DisplayPaletteFixed());
    EXPECT_EQ(SelectDisplayPalette(256), PALETTE_FIXED);
    EXPECT_EQ(&DisplayPaletteInUse(), &kDisplayPalette16);
    EXPECT_EQ(&FixDisplayPalette(), &kDisplayPalette16) << "fixing again changes nothing";
}

} // namespace
