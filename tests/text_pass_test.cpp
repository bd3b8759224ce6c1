// The text pass: text placement with its edge rules, the marker symbols,
// monochrome glyphs in one colour, and the pass over the mark list on real
// surfaces (labels in the font's colour next to the point, marks without a
// font, clocks, marks on the far side, the drawn flags).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "commands/command_handlers.h"
#include "geometry/sun_position.h"
#include "model/display_settings.h"
#include "model/font_table.h"
#include "model/graphics_list.h"
#include "platform/bitmap.h"
#include "platform/fonts.h"
#include "platform/headless_window.h"
#include "platform/standard_colours.h"
#include "render/drawing_thread.h"
#include "render/passes.h"
#include "render/surfaces.h"
#include "render/text_pass.h"
#include "runtime/threads.h"
#include "support/built_in_world.h"

namespace {

TEST(PlaceText, EdgeRules) {
    constexpr int32_t C = kLabelCentred;
    struct Case {
        const char *what;
        int32_t px, py, offsetX, offsetY, width, ascender, descender, d;
        int32_t x, y;
    } cases[] = {
        {"offset from the point", 100, 100, 3, 3, 20, 12, 3, 201, 103, 103},
        {"negative offsets", 100, 100, -30, -20, 20, 12, 3, 201, 70, 80},
        {"centred", 100, 100, C, C, 40, 12, 3, 201, 80, 96},
        {"centred, odd sums truncate", 100, 100, C, C, 41, 13, 4, 201, 80, 96},
        {"centred 40 wide at px 10", 10, 100, C, 3, 40, 12, 3, 201, 1, 103},
        {"right edge", 190, 100, 3, 3, 20, 12, 3, 201, 180, 103},
        {"ending exactly at d stays", 178, 100, 3, 3, 20, 12, 3, 201, 181, 103},
        {"wider than the globe", 100, 100, 3, 3, 300, 12, 3, 201, 1, 103},
        {"top edge: below the point", 100, 190, 3, 3, 20, 12, 3, 201, 103, 177},
        {"ascender reaching d goes below", 100, 186, 3, 3, 20, 12, 3, 201, 103, 173},
        {"ascender one short of d stays", 100, 185, 3, 3, 20, 12, 3, 201, 103, 188},
        {"below the point but not under the descender", 100, 10, 3, 200, 20, 12, 3, 201, 103, 3},
        {"bottom: the descender stays on", 100, 0, 3, -5, 20, 12, 3, 201, 103, 3},
        {"left of the square", 0, 100, -10, 3, 20, 12, 3, 201, 1, 103},
    };
    for (const Case &c : cases) {
        TextOrigin at =
            PlaceText(c.px, c.py, c.offsetX, c.offsetY, c.width, c.ascender, c.descender, c.d);
        EXPECT_EQ(at.x, c.x) << c.what;
        EXPECT_EQ(at.y, c.y) << c.what;
    }
}

// Pels of `bm` that are not `ground`.
int CountSet(const Bitmap &bm, uint8_t ground) {
    int count = 0;
    for (int32_t y = 0; y < bm.height; y++)
        for (int32_t x = 0; x < bm.width; x++)
            if (BitmapPel(bm, x, y) != ground) count++;
    return count;
}

TEST(DrawMarker, Symbols) {
    struct Case {
        char symbol;
        int pels;
        int32_t dx, dy; // one pel the symbol covers, from the point
        int32_t ox, oy; // one pel it leaves, from the point
    } cases[] = {
        {'!', 1, 0, 0, 1, 0},  {'\'', 1, 0, 0, 0, 1},  {'.', 5, 1, 0, 2, 0}, {'+', 9, 0, -2, 1, 1},
        {'x', 9, 2, -2, 0, 1}, {'X', 17, -4, 4, 0, 1}, {' ', 0, 9, 9, 0, 0}, {'a', 0, 9, 9, 0, 0},
    };
    for (const Case &c : cases) {
        Bitmap bm;
        ASSERT_EQ(BitmapCreate(bm, 21, 21), kBitmapDone);
        BitmapSetColour(bm, COLOUR_RED);
        DrawMarker(bm, c.symbol, 10, 10);
        EXPECT_EQ(CountSet(bm, 0), c.pels) << c.symbol;
        int red = StandardColourIndex(COLOUR_RED);
        if (c.pels > 0) {
            EXPECT_EQ(BitmapPel(bm, 10 + c.dx, 10 + c.dy), red) << c.symbol;
        }
        EXPECT_EQ(BitmapPel(bm, 10 + c.ox, 10 + c.oy), 0) << c.symbol;
    }
    // Clipped at the edges: a cross in the corner draws only what is inside.
    Bitmap bm;
    ASSERT_EQ(BitmapCreate(bm, 5, 5), kBitmapDone);
    BitmapSetColour(bm, COLOUR_RED);
    DrawMarker(bm, 'X', 0, 0);
    EXPECT_EQ(CountSet(bm, 0), 5);
}

TEST(FontGlyphs, MonochromeTextInTheBitmapsColourWithinItsBox) {
    FontFace face;
    ASSERT_EQ(FontOpen("", 16, face), kFontExactMatch);
    FontDescription d = FontDescribe(face);
    EXPECT_EQ(d.family, "DejaVu Sans");
    EXPECT_GT(d.maxAscender, 10);
    EXPECT_LE(d.maxAscender, 16);
    EXPECT_GT(d.maxDescender, 1);
    EXPECT_LE(d.maxDescender, 6);
    EXPECT_EQ(FontTextWidth(face, ""), 0);
    int32_t width = FontTextWidth(face, "Hello");
    EXPECT_GT(width, 25);
    EXPECT_LT(width, 60);
    EXPECT_LT(FontTextWidth(face, "iii"), FontTextWidth(face, "WWW"));
    // Latin-1 bytes and UTF-8 of the same characters are the same text.
    EXPECT_EQ(FontTextWidth(face, "\xb0"), FontTextWidth(face, "\xc2\xb0"));

    Bitmap bm;
    ASSERT_EQ(BitmapCreate(bm, 100, 40), kBitmapDone);
    int pale = StandardColourIndex(COLOUR_PALEGRAY), yellow = StandardColourIndex(COLOUR_YELLOW);
    BitmapSetColour(bm, COLOUR_PALEGRAY);
    BitmapMove(bm, 0, 0);
    BitmapBox(bm, 99, 39);
    BitmapSetColour(bm, COLOUR_YELLOW);
    EXPECT_EQ(FontDrawText(face, bm, 10, 12, "Hello"), 0);
    int set = 0;
    for (int32_t y = 0; y < bm.height; y++)
        for (int32_t x = 0; x < bm.width; x++) {
            int pel = BitmapPel(bm, x, y);
            if (pel == pale) continue;
            EXPECT_EQ(pel, yellow) << "only the text colour, no smoothing";
            EXPECT_GE(x, 10);
            EXPECT_LT(x, 10 + width);
            EXPECT_GE(y, 12 - d.maxDescender);
            EXPECT_LT(y, 12 + d.maxAscender);
            set++;
        }
    EXPECT_GT(set, 40);
    // The H's left stem stands on the baseline.
    EXPECT_EQ(BitmapPel(bm, 10 + 1, 12), yellow);
    EXPECT_EQ(BitmapPel(bm, 10 + 1, 13), yellow);

    // Text running off the bitmap is clipped, never written outside.
    EXPECT_EQ(FontDrawText(face, bm, 90, 35, "Hello"), 0);
    EXPECT_EQ(FontDrawText(face, bm, -20, -5, "Hello"), 0);
}

// A fixed clock for the clocks: 22:00:00 UT on some day.
int64_t TenPm() {
    return 1733011200 + 22 * 3600;
}

// Surfaces for a 201-pel globe, a cleared overlay, and an empty mark list.
class TextPassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessReset();
        ReleaseSurfaces();
        ResetGraphicsList();
        ResetFontTable();
        AssignStartupDefaults(displaySettings);
        displaySettings.SHOWDRAW = 0;
        displaySettings.IDLEDRAW = 0;
        displaySettings.DIAMETER = 0;
        displaySettings.MARGIN = 0;
        displaySettings.ERRORBOX = 0;
        displaySettings.GMTOFFSET = 0;
        displaySettings.DAYOFFSET = 0;
        displaySettings.USEROFFSET = 0;
        // No grid, so every pel of the overlay is ours.
        displaySettings.gridLon30 = 0;
        displaySettings.gridLat30 = 0;
        displaySettings.GRIDPOLAR = 0;
        displaySettings.GRIDTROPIC = 0;
        errorPending = 0;
        drawInterrupt = 0;
        redrawAll = 1;
        SetUniversalClock(&TenPm);
        InitDrawState(ds, &BuiltInWorld());
        HeadlessSetClientSize(201, 201);
        displaySettings.clientWidth = 201;
        displaySettings.clientHeight = 201;
        ASSERT_EQ(DrawCycle(ds), 0);
        ASSERT_EQ(displaySettings.DIAMETER, 201);
        pale = StandardColourIndex(COLOUR_PALEGRAY);
    }
    void TearDown() override {
        SetUniversalClock(nullptr);
        ReleaseSurfaces();
        ResetGraphicsList();
        ResetFontTable();
        HeadlessReset();
    }
    void DefineFont(const char *rest) {
        std::string line = rest;
        ASSERT_EQ(CommandFont(line), 0) << rest;
    }
    void AddMark(int32_t latitude, int32_t longitude, int32_t font, const char *label,
                 int32_t clock = NO_VALUE, char symbol = '+', int32_t colour = COLOUR_WHITE) {
        MarkFields f;
        f.latitude = latitude;
        f.longitude = longitude;
        f.font = font;
        f.colour = colour;
        f.clock = clock;
        f.symbol = symbol;
        ASSERT_EQ(AppendMark(f, label), kListDone);
    }
    // Runs the pass over fresh remembered switches, as a cycle would.
    void RunPass() {
        ds.mem.LABELS = displaySettings.LABELS;
        ds.mem.MARKERS = displaySettings.MARKERS;
        ds.mem.CLOCKS = displaySettings.CLOCKS;
        ds.mem.CLOCKCIVIL = displaySettings.CLOCKCIVIL;
        ds.mem.CLOCKDAY = displaySettings.CLOCKDAY;
        ds.mem.zone = ZoneTimeOf(displaySettings.GMTOFFSET, displaySettings.DAYOFFSET,
                                 displaySettings.USEROFFSET);
        ds.flags.text = true;
        EXPECT_EQ(TextPass(ds), kPassComplete);
        EXPECT_FALSE(ds.flags.text);
    }
    // Sprite pels of colour `code` inside [x0, x1] x [y0, y1].
    int Count(int32_t code, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int index = StandardColourIndex(code), count = 0;
        for (int32_t y = y0; y <= y1; y++)
            for (int32_t x = x0; x <= x1; x++)
                if (BitmapPel(drawSurfaces.sprite, x, y) == index) count++;
        return count;
    }
    int NotPale() { return 201 * 201 - Count(COLOUR_PALEGRAY, 0, 0, 200, 200); }
    DrawState ds;
    int pale = 0;
};

TEST_F(TextPassTest, LabelInTheFontsColourNextToItsPoint) {
    DefineFont("Default COLOR RED");
    AddMark(0, 0, 1, "Hello");
    RunPass();
    // The marker at the centre (100, 100) in the mark's colour.
    EXPECT_EQ(Count(COLOUR_WHITE, 98, 98, 102, 102), 9);
    // The text starts 3 pels right of and above the point, in red.
    int red = Count(COLOUR_RED, 0, 0, 200, 200);
    EXPECT_GT(red, 40);
    EXPECT_EQ(Count(COLOUR_RED, 103, 100, 160, 125), red)
        << "all text right of and above the point";
    EXPECT_EQ(NotPale(), red + 9) << "nothing else drawn";
    EXPECT_EQ(FirstMark()->drawn, 1);

    // A drawn mark is skipped: clearing the overlay and running again draws nothing.
    ClearOverlay(ds);
    RunPass();
    EXPECT_EQ(NotPale(), 0);
}

TEST_F(TextPassTest, MarkWithoutAFontUsesTheDefaultFaceInItsOwnColour) {
    AddMark(0, 0, 0, "Hello", NO_VALUE, ' ', COLOUR_BLUE);
    RunPass();
    int blue = Count(COLOUR_BLUE, 0, 0, 200, 200);
    EXPECT_GT(blue, 40);
    EXPECT_EQ(Count(COLOUR_BLUE, 103, 100, 160, 125), blue);
    EXPECT_EQ(NotPale(), blue) << "no marker for a blank symbol";
}

TEST_F(TextPassTest, CentredTextAndTheTopEdge) {
    DefineFont("f COLOR GREEN");
    MarkFields f;
    f.font = 1;
    f.colour = COLOUR_WHITE;
    f.clock = NO_VALUE;
    f.offsetX = kLabelCentred;
    f.offsetY = kLabelCentred;
    ASSERT_EQ(AppendMark(f, "MMMM"), kListDone);
    RunPass();
    // Centred on (100, 100): green on both sides of the point and above and below it.
    EXPECT_GT(Count(COLOUR_GREEN, 80, 90, 99, 110), 5);
    EXPECT_GT(Count(COLOUR_GREEN, 101, 90, 120, 110), 5);
    EXPECT_GT(Count(COLOUR_GREEN, 80, 101, 120, 115), 5);
    EXPECT_GT(Count(COLOUR_GREEN, 80, 85, 120, 99), 5);

    // A label near the top of the globe goes below its point: latitude 80 is
    // at about row 198 of 201.
    ResetGraphicsList();
    ClearOverlay(ds);
    AddMark(80000, 0, 1, "MMMM", NO_VALUE, ' ');
    RunPass();
    int green = Count(COLOUR_GREEN, 0, 0, 200, 200);
    EXPECT_GT(green, 20);
    EXPECT_EQ(Count(COLOUR_GREEN, 0, 150, 200, 197), green) << "below the point, under the top";
}

TEST_F(TextPassTest, ClocksShowTheZonesTime) {
    DefineFont("f COLOR YELLOW");
    // 5:30 ahead at 22:00: "03:30+ ", then the label.
    AddMark(0, 0, 1, "", 5 * 3600 + 1800, ' ');
    RunPass();
    int clockOnly = Count(COLOUR_YELLOW, 0, 0, 200, 200);
    EXPECT_GT(clockOnly, 30);

    ResetGraphicsList();
    ClearOverlay(ds);
    AddMark(0, 0, 1, "Delhi", 5 * 3600 + 1800, ' ');
    RunPass();
    EXPECT_GT(Count(COLOUR_YELLOW, 0, 0, 200, 200), clockOnly + 20) << "time and label";

    // With the time zone unknown a clock shows only its label, and nothing
    // without one.
    displaySettings.GMTOFFSET = NO_VALUE;
    ResetGraphicsList();
    ClearOverlay(ds);
    AddMark(0, 0, 1, "", 3600, ' ');
    RunPass();
    EXPECT_EQ(NotPale(), 0);
    AddMark(10000, 0, 1, "Delhi", 3600, ' ');
    RunPass();
    int labelOnly = Count(COLOUR_YELLOW, 0, 0, 200, 200);
    EXPECT_GT(labelOnly, 20);
    EXPECT_LT(labelOnly, clockOnly + 20);
}

// A clock shows the real time of its place whatever zone the program is told:
// London at 22:00 UT reads the same for a program in London, Paris or New
// York (none of them on another day there).
TEST_F(TextPassTest, ClockTextDoesNotDependOnTheStatedZone) {
    DefineFont("f COLOR YELLOW");
    std::vector<uint8_t> first;
    for (int32_t gmt : {0, 3600, -5 * 3600}) {
        SCOPED_TRACE(gmt);
        displaySettings.GMTOFFSET = gmt;
        ResetGraphicsList();
        ClearOverlay(ds);
        AddMark(0, 0, 1, "", 0, ' ');
        RunPass();
        EXPECT_GT(Count(COLOUR_YELLOW, 0, 0, 200, 200), 30);
        if (first.empty())
            first = drawSurfaces.sprite.pels;
        else
            EXPECT_EQ(drawSurfaces.sprite.pels, first);
    }
}

TEST_F(TextPassTest, SwitchesAndTheFarSide) {
    DefineFont("f COLOR RED");
    // The far side: neither marker nor text.
    AddMark(0, 180000, 1, "Hidden");
    RunPass();
    EXPECT_EQ(NotPale(), 0);

    // Markers on, labels off: a 5 by 5 plus and no text; the mark stays
    // unmarked and is drawn again in every run.
    ResetGraphicsList();
    displaySettings.LABELS = 0;
    AddMark(0, 0, 1, "Hello");
    RunPass();
    EXPECT_EQ(NotPale(), 9);
    EXPECT_EQ(FirstMark()->drawn, 0);
    ClearOverlay(ds);
    RunPass();
    EXPECT_EQ(NotPale(), 9);

    // Labels on again: the text joins the marker.
    displaySettings.LABELS = 1;
    RunPass();
    EXPECT_GT(Count(COLOUR_RED, 0, 0, 200, 200), 40);
    EXPECT_EQ(FirstMark()->drawn, 1);
}

// The whole cycle: a new mark sets `text`, the pass runs after the graphics
// pass, and the label reaches the screen in the font's colour next to the
// point.
TEST_F(TextPassTest, CycleDrawsANewMarksLabelOnTheScreen) {
    DefineFont("Default COLOR RED");
    AddMark(0, 0, 1, "Hello");
    ASSERT_EQ(DrawCycle(ds), 0);
    EXPECT_FALSE(ds.flags.text);
    int red = Count(COLOUR_RED, 0, 0, 200, 200);
    EXPECT_GT(red, 40);
    EXPECT_EQ(Count(COLOUR_RED, 103, 100, 160, 125), red);
    Bitmap screen;
    ASSERT_EQ(HeadlessScreenCopy(screen), 0);
    int onScreen = 0, redIndex = StandardColourIndex(COLOUR_RED);
    for (int32_t y = 100; y <= 125; y++)
        for (int32_t x = 103; x <= 160; x++)
            if (BitmapPel(screen, x, y) == redIndex) onScreen++;
    EXPECT_EQ(onScreen, red);
    EXPECT_EQ(BitmapPel(screen, 100, 100), StandardColourIndex(COLOUR_WHITE)) << "the marker";

    // A clock rebuilds the overlay in every cycle; its time is drawn each time.
    AddMark(-30000, 0, 1, "", 0, ' ');
    ASSERT_EQ(DrawCycle(ds), 0);
    int withClock = Count(COLOUR_RED, 0, 0, 200, 200);
    EXPECT_GT(withClock, red + 20);
    ASSERT_EQ(DrawCycle(ds), 0);
    EXPECT_EQ(Count(COLOUR_RED, 0, 0, 200, 200), withClock);
}

// Fonts and marks are added while the drawing thread's cycles read the font
// table and draw the marks (run under ThreadSanitizer in CI).
TEST_F(TextPassTest, FontsAndMarksArriveWhileCyclesDraw) {
    DefineFont("Default");
    AddMark(0, 0, 1, "clock", 3600, '+');
    std::atomic<bool> done{false};
    std::thread drawer([this, &done] {
        while (!done)
            DrawCycle(ds);
    });
    for (int i = 0; i < 40; i++) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
        // about the insert that "literal" + std::string makes.
        std::string line = "f";
        line.append(std::to_string(i)).append(" SIZE ").append(std::to_string(8 + i % 20));
        ASSERT_EQ(CommandFont(line), 0);
        AddMark(i * 1000, i * 1000, FontCount(), "Label");
    }
    done = true;
    drawer.join();
    ASSERT_EQ(DrawCycle(ds), 0);
    EXPECT_GT(NotPale(), 200);
}

} // namespace
