// The drawing cycle: the diameter rule, the work-flag decisions, surfaces,
// the background and grid passes and painting, run on the headless window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "platform/bitmap.h"
#include "platform/headless_window.h"
#include "platform/standard_colours.h"
#include "render/drawing_thread.h"
#include "render/passes.h"
#include "render/surfaces.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "support/built_in_world.h"

namespace {

// Pels in the surfaces and in the screen copy hold palette indices, not colour codes, so every
// expected colour in these tests goes through StandardColourIndex before it is compared.
int Index(int32_t colourCode) {
    return StandardColourIndex(colourCode);
}

// A client of the given size with the start-up defaults, and a fresh drawing
// state, as the drawing thread has it when its first request arrives.
class CycleTest : public ::testing::Test {
  protected:
    // The headless window system is installed before it is reset, and the surfaces are released so
    // that each test starts with none. DIAMETER and MARGIN are zeroed so that the first cycle
    // derives the diameter from the client size alone. errorPending and drawInterrupt are cleared
    // so that no earlier test's error or interrupt carries over.
    void SetUp() override {
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessReset();
        ReleaseSurfaces();
        AssignStartupDefaults(displaySettings);
        displaySettings.SHOWDRAW = 0;
        displaySettings.IDLEDRAW = 0;
        displaySettings.DIAMETER = 0;
        displaySettings.MARGIN = 0;
        errorPending = 0;
        drawInterrupt = 0;
        redrawAll = 1;
        InitDrawState(ds, &BuiltInWorld());
    }
    // Besides running after each test, this is called by hand at the end of each case in
    // BackgroundPassKeepsTheDisc, paired with the SetUp call made there.
    void TearDown() override {
        ReleaseSurfaces();
        HeadlessReset();
        errorPending = 0;
    }
    // The headless window's size and the settings' copy are set together.
    // PaintFillsTheStripsAndCopiesTheSquare later changes only the settings' width so that the two
    // disagree.
    void SetClient(int32_t width, int32_t height) {
        HeadlessSetClientSize(width, height);
        displaySettings.clientWidth = width;
        displaySettings.clientHeight = height;
    }
    // The sprite pel at (x, y) of the globe square.
    int SpritePel(int32_t x, int32_t y) { return BitmapPel(drawSurfaces.sprite, x, y); }
    // Returns a reference, so tests can both read and plant bytes. The flatmap is row-major with
    // rowBytes bytes per row, and y is widened to size_t before the multiply. There is no bounds
    // check, so x and y must lie inside the surface.
    uint8_t &FlatPel(int32_t x, int32_t y) {
        return drawSurfaces.flatmap[static_cast<std::size_t>(y) * drawSurfaces.rowBytes + x];
    }
    // The drawing state that every DrawCycle call reads and updates; SetUp rebuilds it from the
    // built-in world.
    DrawState ds;
};

// The cases show the diameter capped at 1023 (2000 square, 1024x1400), made odd (400x600 and
// 500x400 give 399, 1022 gives 1021), and taken from the smaller side. A margin of 5000 on a 400
// square leaves 359, a margin of 50000 leaves 0, and an empty client gives 0.
TEST(GlobeDiameter, Table) {
    struct Case {
        int32_t width, height, margin, diameter;
    } cases[] = {
        {2000, 2000, 0, 1023}, {400, 400, 5000, 359}, {400, 600, 0, 399}, {1024, 1400, 0, 1023},
        {1022, 1022, 0, 1021}, {3, 3, 0, 3},          {2, 9, 0, 1},       {400, 400, 50000, 0},
        {0, 0, 0, 0},          {500, 400, 0, 399},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GlobeDiameter(c.width, c.height, c.margin), c.diameter)
            << c.width << "x" << c.height << " margin " << c.margin;
}

// A 300x200 client gives diameter 199: the smaller side, 200, made odd. That gives r = (199 - 1) /
// 2 = 99 and rr1 = 99 * 100. A return of 0 with every work flag clear and resumeRows 0 means the
// cycle finished, leaving nothing to resume.
TEST_F(CycleTest, FirstCycleDrawsEverythingAndReportsDone) {
    SetClient(300, 200);
    EXPECT_EQ(DrawCycle(ds), 0);
    EXPECT_EQ(displaySettings.DIAMETER, 199);
    EXPECT_EQ(ds.r, 99);
    EXPECT_EQ(ds.rr1, 99 * 100);
    EXPECT_FALSE(ds.flags.drawn);
    EXPECT_FALSE(ds.flags.Newgeog);
    EXPECT_FALSE(ds.flags.partlon);
    EXPECT_FALSE(ds.flags.partlat);
    EXPECT_EQ(ds.resumeRows, 0);
    // The grid's dark red dot where the equator meets the centre meridian.
    EXPECT_EQ(SpritePel(99, 99), Index(COLOUR_DARKRED));
    // The picture reached the screen: the square's corner is background.
    Bitmap screen;
    // The square is centred across the width at (300 - 199) / 2 = 50, so sprite pel (99, 99)
    // appears on the screen at (149, 99).
    ASSERT_EQ(HeadlessScreenCopy(screen), 0);
    EXPECT_EQ(BitmapPel(screen, 50, 0), Index(COLOUR_GRAY));
    EXPECT_EQ(BitmapPel(screen, 50 + 99, 99), Index(COLOUR_DARKRED));
}

// A 2-pel-wide client leaves no radius, and DrawCycle returns 1. The test marks the error text by
// overwriting it with "seen". While errorPending is 1, a further failure keeps the text unchanged;
// once errorPending is cleared, the next failure writes the message again.
TEST_F(CycleTest, TooSmallAGlobeIsReportedOnce) {
    SetClient(2, 50);
    EXPECT_EQ(DrawCycle(ds), 1);
    EXPECT_EQ(displaySettings.DIAMETER, 0);
    EXPECT_EQ(errorPending, 1);
    EXPECT_STREQ(DrawErrorText(), "Globe radius would be zero pels");
    // The write goes into the buffer that DrawErrorText returns; "seen" fits because the message
    // it replaces is longer.
    std::strcpy(const_cast<char *>(DrawErrorText()), "seen");
    EXPECT_EQ(DrawCycle(ds), 1);
    EXPECT_STREQ(DrawErrorText(), "seen") << "dropped while the first is shown";
    errorPending = 0;
    EXPECT_EQ(DrawCycle(ds), 1);
    EXPECT_STREQ(DrawErrorText(), "Globe radius would be zero pels");
}

// The steps run in order on the settings that the earlier steps left. "lon 10 -> 15" relies on
// gridLon10 having been set by the first step. Changes that only add lines set morelon or morelat
// and keep the sprite. Changes that remove lines set lesslon or lesslat, and the sprite is cleared
// to pale gray. A colour change sets both "more" flags without clearing.
TEST_F(CycleTest, GridChangesDecideBetweenAddingAndClearing) {
    SetClient(401, 401);
    ASSERT_EQ(DrawCycle(ds), 0);
    const int red = Index(COLOUR_RED), pale = Index(COLOUR_PALEGRAY);
    // The sentinel is a single red pel at sprite corner (0, 0), outside the disc, so only a
    // clearing of the whole sprite turns it back to pale gray. A move and a line to the same point
    // draw just that pel.
    auto sentinel = [&] {
        BitmapSetColour(drawSurfaces.sprite, COLOUR_RED);
        BitmapMove(drawSurfaces.sprite, 0, 0);
        BitmapLine(drawSurfaces.sprite, 0, 0);
    };
    struct Step {
        const char *what;
        void (*change)();
        bool morelon, lesslon, morelat, lesslat, cleared;
    } steps[] = {
        {"lon 30 -> 10", [] { displaySettings.gridLon30 = 0, displaySettings.gridLon10 = 1; }, true,
         false, false, false, false},
        {"lon 10 -> 15", [] { displaySettings.gridLon10 = 0, displaySettings.gridLon15 = 1; },
         false, true, false, false, true},
        {"lat 30 -> 90", [] { displaySettings.gridLat30 = 0, displaySettings.gridLat90 = 1; },
         false, false, false, true, true},
        {"lat 90 -> 30", [] { displaySettings.gridLat90 = 0, displaySettings.gridLat30 = 1; },
         false, false, true, false, false},
        {"grid colour", [] { displaySettings.GRIDCOLOR = COLOUR_YELLOW; }, true, false, true, false,
         false},
        {"tropics off", [] { displaySettings.GRIDTROPIC = 0; }, false, false, false, true, true},
        {"nothing", [] {}, false, false, false, false, false},
    };
    // The sentinel is redrawn before each change, so every cycle starts with the pel red. The
    // flags are read after the cycle, so they show what that cycle decided.
    for (const Step &s : steps) {
        sentinel();
        s.change();
        ASSERT_EQ(DrawCycle(ds), 0) << s.what;
        EXPECT_EQ(ds.flags.morelon, s.morelon) << s.what;
        EXPECT_EQ(ds.flags.lesslon, s.lesslon) << s.what;
        EXPECT_EQ(ds.flags.morelat, s.morelat) << s.what;
        EXPECT_EQ(ds.flags.lesslat, s.lesslat) << s.what;
        EXPECT_EQ(SpritePel(0, 0), s.cleared ? pale : red) << s.what;
    }
}

// The 77 planted at the disc centre survives a change of BACKCOLOR alone, while the corners (0, 0)
// and (300, 300), which lie outside the disc, take the new colour.
TEST_F(CycleTest, BackgroundChangeAloneRefillsOnlyTheBackground) {
    SetClient(301, 301);
    ASSERT_EQ(DrawCycle(ds), 0);
    FlatPel(150, 150) = 77; // inside the disc: must survive
    displaySettings.BACKCOLOR = COLOUR_DARKBLUE;
    ASSERT_EQ(DrawCycle(ds), 0);
    EXPECT_FALSE(ds.flags.Partback);
    EXPECT_EQ(FlatPel(150, 150), 77) << "the globe was not drawn again";
    EXPECT_EQ(FlatPel(0, 0), Index(COLOUR_DARKBLUE));
    EXPECT_EQ(FlatPel(300, 300), Index(COLOUR_DARKBLUE));

    // Sunlight redraws the globe in every cycle, even with nothing changed.
    displaySettings.GMTOFFSET = 0;
    displaySettings.DAYOFFSET = 0;
    displaySettings.SUNLIGHT = 1;
    ASSERT_EQ(DrawCycle(ds), 0);
    FlatPel(150, 150) = 77;
    ASSERT_EQ(DrawCycle(ds), 0);
    EXPECT_NE(FlatPel(150, 150), 77);
    displaySettings.SUNLIGHT = 0;
    displaySettings.GMTOFFSET = NO_VALUE;
    displaySettings.DAYOFFSET = NO_VALUE;
}

// With side 3, every pel counts as disc, so the background pass changes nothing. With side 5, only
// the four corners lie outside the disc.
TEST_F(CycleTest, BackgroundPassKeepsTheDisc) {
    struct Case {
        int32_t side;
        std::vector<std::pair<int32_t, int32_t>> changed; // pels outside the disc
    } cases[] = {
        {3, {}},
        {5, {{0, 0}, {4, 0}, {0, 4}, {4, 4}}},
    };
    for (const Case &c : cases) {
        // Rerunning SetUp gives each case a fresh drawing state and defaults, so the BROWN
        // background left by the previous case is undone.
        SetUp();
        SetClient(c.side, c.side);
        ASSERT_EQ(DrawCycle(ds), 0);
        // A full copy of the flatmap, taken before the background change; every pel must equal it
        // except the listed ones outside the disc.
        std::vector<uint8_t> before = drawSurfaces.flatmap;
        displaySettings.BACKCOLOR = COLOUR_BROWN;
        ASSERT_EQ(DrawCycle(ds), 0);
        for (int32_t y = 0; y < c.side; y++)
            for (int32_t x = 0; x < c.side; x++) {
                bool outside = false;
                for (auto [cx, cy] : c.changed)
                    outside = outside || (cx == x && cy == y);
                EXPECT_EQ(FlatPel(x, y),
                          outside ? Index(COLOUR_BROWN) : before[y * drawSurfaces.rowBytes + x])
                    << "side " << c.side << " pel " << x << "," << y;
            }
        TearDown();
    }
}

// At 500x400 the 399 square starts at x = (500 - 399) / 2 = 50 and covers columns 50..448 and rows
// 0..398. The strips 0..49 and 449..499 and row 399 must be gray. Filling the screen pink first
// means that a pel left unpainted cannot pass as gray.
TEST_F(CycleTest, PaintFillsTheStripsAndCopiesTheSquare) {
    SetClient(500, 400);
    ASSERT_EQ(DrawCycle(ds), 0);
    ASSERT_EQ(displaySettings.DIAMETER, 399);
    WsFillRect({0, 0, 500, 400}, COLOUR_PINK); // so every painted pel shows
    PaintClient();
    Bitmap screen;
    ASSERT_EQ(HeadlessScreenCopy(screen), 0);
    const int gray = Index(COLOUR_GRAY);
    for (int32_t y : {0, 200, 398}) {
        EXPECT_EQ(BitmapPel(screen, 0, y), gray);
        EXPECT_EQ(BitmapPel(screen, 49, y), gray);
        EXPECT_EQ(BitmapPel(screen, 449, y), gray);
        EXPECT_EQ(BitmapPel(screen, 499, y), gray);
    }
    for (int32_t x : {0, 50, 250, 448, 499})
        EXPECT_EQ(BitmapPel(screen, x, 399), gray);
    // Inside the square the screen must match the mapper surface; it is sampled every 7 pels in
    // both directions.
    for (int32_t y = 0; y < 399; y += 7)
        for (int32_t x = 0; x < 399; x += 7)
            ASSERT_EQ(BitmapPel(screen, 50 + x, y), BitmapPel(drawSurfaces.mapper, x, y));

    // A client narrower than the drawn globe is filled with the background.
    displaySettings.clientWidth = 300;
    WsFillRect({0, 0, 500, 400}, COLOUR_PINK);
    PaintClient();
    ASSERT_EQ(HeadlessScreenCopy(screen), 0);
    EXPECT_EQ(BitmapPel(screen, 250, 200), gray);
}

// A transfer merges only rows that the surfaces and the flatmap both hold:
// rows asked for beyond them are left out, not read past the flatmap's end
// nor reported as a failed bitmap read.
TEST_F(CycleTest, TransferKeepsToTheRowsTheSurfacesHold) {
    // The first argument of TransferRows is the higher row and the second the lower: (40, 0)
    // covers the whole 41-row surface. Requests are clipped to the rows held. (1000, -1000) merges
    // all 41 rows. The INT32 extremes do not overflow. (-1, -5) and (5000, 41) lie wholly outside,
    // so they merge nothing and still return 0.
    SetClient(41, 41);
    ASSERT_EQ(DrawCycle(ds), 0);
    ASSERT_EQ(drawSurfaces.d, 41);
    const int red = Index(COLOUR_RED), blue = Index(COLOUR_BLUE);
    ClearOverlay(ds); // all transparent: the mapper shows the flatmap
    // True when all 41 pels of the row hold the given index.
    const auto mapperRowIs = [](int32_t row, int index) {
        for (int32_t x = 0; x < 41; x++)
            if (BitmapPel(drawSurfaces.mapper, x, row) != index) return false;
        return true;
    };

    // The red index is stored into each flatmap byte, so after a transfer through the transparent
    // overlay every mapper row reads red.
    std::fill(drawSurfaces.flatmap.begin(), drawSurfaces.flatmap.end(), red);
    EXPECT_EQ(TransferRows(ds, 1000, -1000), 0);
    EXPECT_EQ(errorPending, 0);
    for (int32_t row = 0; row < 41; row++)
        EXPECT_TRUE(mapperRowIs(row, red)) << row;
    EXPECT_EQ(TransferRows(ds, INT32_MAX, INT32_MIN), 0);
    EXPECT_EQ(TransferRows(ds, -1, -5), 0);
    EXPECT_EQ(TransferRows(ds, 5000, 41), 0);

    // A flatmap of ten rows: rows 0..9 are merged, the rest stay as they were.
    drawSurfaces.flatmap.assign(10 * static_cast<std::size_t>(drawSurfaces.rowBytes), blue);
    // shrink_to_fit drops the spare capacity as well, so a read past row 9 would leave the
    // allocation rather than land in unused space.
    drawSurfaces.flatmap.shrink_to_fit();
    EXPECT_EQ(TransferRows(ds, 40, 0), 0);
    EXPECT_EQ(errorPending, 0);
    for (int32_t row = 0; row < 41; row++)
        EXPECT_TRUE(mapperRowIs(row, row < 10 ? blue : red)) << row;

    // No surfaces at all: nothing to merge.
    ReleaseSurfaces();
    EXPECT_EQ(TransferRows(ds, 40, 0), 0);
    EXPECT_EQ(errorPending, 0);
}

// The table shows a step of 1 for diameters of 360 and up, 2 from 180 to 359, and 5 below 180.
TEST(GridDotStep, Table) {
    struct Case {
        int32_t d, step;
    } cases[] = {{1023, 1}, {360, 1}, {359, 2}, {250, 2}, {180, 2}, {179, 5}, {150, 5}, {3, 5}};
    for (const Case &c : cases)
        EXPECT_EQ(GridDotStep(c.d), c.step) << c.d;
}

// At diameter 63 the sprite holds no grid pel at all. partlon and partlat stay set, whereas the
// 199 globe of the first-cycle test ends with both clear.
TEST_F(CycleTest, SmallGlobesHaveNoGrid) {
    SetClient(63, 63);
    ASSERT_EQ(DrawCycle(ds), 0);
    for (int32_t y = 0; y < 63; y++)
        for (int32_t x = 0; x < 63; x++)
            ASSERT_EQ(SpritePel(x, y), Index(COLOUR_PALEGRAY)) << x << "," << y;
    EXPECT_TRUE(ds.flags.partlon) << "kept until the globe is large enough";
    EXPECT_TRUE(ds.flags.partlat);
}

// At diameter 1023 the equator is row 511 = (1023 - 1) / 2. With longitudes, tropics and polar
// circles off and only the 90-degree latitude spacing on, every dot lies on that row except the
// two poles, at (511, 0) and (511, 1022).
TEST_F(CycleTest, EquatorAndPolesOnly) {
    SetClient(1023, 1023);
    displaySettings.gridLon30 = 0;
    displaySettings.gridLat30 = 0;
    displaySettings.gridLat90 = 1;
    displaySettings.GRIDPOLAR = 0;
    displaySettings.GRIDTROPIC = 0;
    ASSERT_EQ(DrawCycle(ds), 0);
    int dots = 0, offEquator = 0;
    for (int32_t y = 0; y < 1023; y++)
        for (int32_t x = 0; x < 1023; x++)
            if (SpritePel(x, y) != Index(COLOUR_PALEGRAY)) {
                dots++;
                if (y != 511) offEquator++;
            }
    EXPECT_EQ(offEquator, 2) << "one dot at each pole";
    EXPECT_GT(dots, 170);
    EXPECT_EQ(SpritePel(511, 1022), Index(COLOUR_DARKRED));
    EXPECT_EQ(SpritePel(511, 0), Index(COLOUR_DARKRED));
}

// The real thread: requests made while a cycle runs merge into one further
// cycle (the running one is abandoned), never one cycle per request. The
// drawing thread's copies to the window, made while the window thread runs
// its loop, keep the window system's thread rules.
std::atomic<int> cyclesDone{0};

// Runs on the window loop's thread and counts UM_DRAWDONE messages. cyclesDone is atomic because
// the test thread reads it meanwhile.
intptr_t CountCycles(uint32_t msg, intptr_t, intptr_t) {
    if (msg == UM_DRAWDONE) cyclesDone++;
    return 0;
}

// Setup order: events reset, drawing thread started, drawReady awaited, drawGo posted, then the
// violation baseline is taken before the loop thread starts. A 1023 shaded globe keeps the first
// cycle running long enough for the two further requests to arrive during it.
TEST_F(CycleTest, RequestsDuringACycleMergeIntoOne) {
    SetClient(1023, 1023);
    displaySettings.SHADING = 1;
    ResetEvent(drawReady);
    ResetEvent(drawGo);
    ResetEvent(drawRequest);
    std::thread drawing(DrawingThread);
    WaitEvent(drawReady);
    PostEvent(drawGo);
    const int violations = WsThreadViolations();
    std::thread loop([] { WsRunLoop(CountCycles); });

    RequestRedraw();
    // The posted request is taken by the drawing thread when the cycle starts, so the loop ends
    // once the cycle has begun.
    while (EventIsPosted(drawRequest))
        std::this_thread::yield(); // the cycle has begun
    RequestRedraw();
    RequestRedraw();
    // The test waits up to 3000 x 10 ms for a first completion, then 300 ms more so that any extra
    // cycle would be counted. At most two are allowed: the merged requests must never produce
    // three cycles.
    for (int i = 0; i < 3000 && cyclesDone == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(cyclesDone, 2);
    EXPECT_GE(cyclesDone, 1);
    EXPECT_FALSE(EventIsPosted(drawRequest));

    // Shutdown runs in reverse: the loop is told to quit and joined, then the drawing thread is
    // ended and joined.
    WsPostMessage(WM_QUIT, 0, 0);
    loop.join();
    EndDrawingThread();
    drawing.join();
    EXPECT_EQ(WsThreadViolations(), violations);
}

} // namespace
