// The graphics pass: lines and tracks on the overlay as great circles, drawn
// incrementally and every time, with the pen running through both lists; and
// the graphics list changed from other threads while a real drawing thread
// walks it (run under ThreadSanitizer and AddressSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_handlers.h"
#include "geometry/projection.h"
#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "platform/bitmap.h"
#include "platform/headless_window.h"
#include "platform/standard_colours.h"
#include "platform/sync.h"
#include "render/drawing_thread.h"
#include "render/passes.h"
#include "render/surfaces.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "support/built_in_world.h"
#include "ui/client_window.h"

namespace {

// A point given as (longitude, latitude) in millidegrees.
struct LonLat {
    int32_t lon, lat;
};

// A point of the great circle from a to b, t of the way (0..1), by spherical
// interpolation in floating point: the reference the integer drawing must meet.
LonLat GreatCirclePoint(LonLat a, LonLat b, double t) {
    auto vec = [](LonLat p, double v[3]) {
        double lon = p.lon * M_PI / 180000.0, lat = p.lat * M_PI / 180000.0;
        v[0] = std::cos(lat) * std::cos(lon);
        v[1] = std::cos(lat) * std::sin(lon);
        v[2] = std::sin(lat);
    };
    double u[3], w[3];
    vec(a, u);
    vec(b, w);
    double omega = std::acos(u[0] * w[0] + u[1] * w[1] + u[2] * w[2]);
    double s0 = std::sin((1 - t) * omega) / std::sin(omega),
           s1 = std::sin(t * omega) / std::sin(omega);
    double p[3] = {s0 * u[0] + s1 * w[0], s0 * u[1] + s1 * w[1], s0 * u[2] + s1 * w[2]};
    return {static_cast<int32_t>(std::lround(std::atan2(p[1], p[0]) * 180000.0 / M_PI)),
            static_cast<int32_t>(std::lround(std::asin(p[2]) * 180000.0 / M_PI))};
}

// A globe of diameter 401 seen from (0, 0) with no grid, so the overlay holds
// only what the graphics pass draws.
class GraphicsPassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessReset();
        ReleaseSurfaces();
        ResetGraphicsList();
        AssignStartupDefaults(displaySettings);
        DisplaySettings &s = displaySettings;
        s.SHOWDRAW = 0;
        s.IDLEDRAW = 0;
        s.DIAMETER = 0;
        s.MARGIN = 0;
        s.VIEWLAT = 0;
        s.VIEWLON = 0;
        s.gridLon10 = s.gridLon15 = s.gridLon30 = 0;
        s.gridLat10 = s.gridLat15 = s.gridLat30 = s.gridLat90 = 0;
        s.GRIDPOLAR = s.GRIDTROPIC = 0;
        errorPending = 0;
        drawInterrupt = 0;
        overlayCleared = 0;
        redrawAll = 1;
        InitDrawState(ds, &BuiltInWorld());
        SetClient(401, 401);
    }
    void TearDown() override {
        ReleaseSurfaces();
        HeadlessReset();
        ResetGraphicsList();
        overlayCleared = 0;
        errorPending = 0;
    }
    void SetClient(int32_t width, int32_t height) {
        HeadlessSetClientSize(width, height);
        displaySettings.clientWidth = width;
        displaySettings.clientHeight = height;
    }
    // Pels of the overlay in the colour `code`.
    int Count(int32_t code) {
        const Bitmap &sprite = drawSurfaces.sprite;
        int n = 0;
        for (int32_t y = 0; y < sprite.height; y++)
            for (int32_t x = 0; x < sprite.width; x++)
                n += BitmapPel(sprite, x, y) == StandardColourIndex(code);
        return n;
    }
    // True when a pel within one pel of the point's projection has the colour.
    bool NearColour(LonLat p, int32_t code) {
        DiscPoint q;
        LL2PEL(p.lon, p.lat, 0, q);
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (BitmapPel(drawSurfaces.sprite, ds.r + q.x + dx, ds.r + q.y + dy) ==
                    StandardColourIndex(code))
                    return true;
        return false;
    }
    // The first cycle, with whatever the lists hold: surfaces, overlay, globe.
    void FirstCycle() { ASSERT_EQ(DrawCycle(ds), 0); }
    DrawState ds;
};

TEST_F(GraphicsPassTest, LineBetweenTwoPointsFollowsTheGreatCircle) {
    const LonLat a{-20000, 10000}, b{40000, 30000};
    ASSERT_EQ(AppendPoint(PointList::Draw, kPointMove, a.lon, a.lat, COLOUR_YELLOW), 0);
    ASSERT_EQ(AppendPoint(PointList::Draw, kPointLine, b.lon, b.lat, COLOUR_YELLOW), 0);
    EXPECT_EQ(lineCount, 1);
    FirstCycle();
    EXPECT_FALSE(ds.flags.graphics);
    // Every point of the arc is drawn ...
    std::vector<LonLat> arc;
    for (int i = 0; i <= 200; i++)
        arc.push_back(GreatCirclePoint(a, b, i / 200.0));
    for (const LonLat &p : arc)
        EXPECT_TRUE(NearColour(p, COLOUR_YELLOW)) << p.lon << " " << p.lat;
    // ... and every drawn pel lies on it: none strays from the arc by more
    // than a pel and a half (a straight line in the picture would, by some 9).
    const Bitmap &sprite = drawSurfaces.sprite;
    int drawn = 0;
    for (int32_t y = 0; y < sprite.height; y++)
        for (int32_t x = 0; x < sprite.width; x++) {
            if (BitmapPel(sprite, x, y) != StandardColourIndex(COLOUR_YELLOW)) continue;
            drawn++;
            double best = 1e9;
            for (const LonLat &p : arc) {
                DiscPoint q;
                LL2PEL(p.lon, p.lat, 0, q);
                best = std::min(best, std::hypot(ds.r + q.x - x, ds.r + q.y - y));
            }
            EXPECT_LE(best, 1.5) << "pel " << x << "," << y;
        }
    EXPECT_GT(drawn, 100);
    // The picture reached the screen: the arc's middle is yellow there too.
    Bitmap screen;
    ASSERT_EQ(HeadlessScreenCopy(screen), 0);
    DiscPoint mid;
    LL2PEL(arc[100].lon, arc[100].lat, 0, mid);
    int near = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            near += BitmapPel(screen, ds.r + mid.x + dx, ds.r + mid.y + dy) ==
                    StandardColourIndex(COLOUR_YELLOW);
    EXPECT_GT(near, 0);
}

// Cases of one run of the pass over lists built from scratch.
TEST_F(GraphicsPassTest, PenAndVisibilityTable) {
    struct Entry {
        PointList list;
        int32_t kind;
        LonLat p;
        int32_t colour;
    };
    struct Expect {
        LonLat p;
        int32_t colour;
    };
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        std::vector<Expect> drawn;   // points drawn in the colour
        std::vector<int32_t> absent; // colours with no pel at all
        int32_t minPels;             // pels of any drawn colour, at least
        int32_t maxPels;             // and at most
    };
    const PointList D = PointList::Draw, T = PointList::Track;
    const int32_t M = kPointMove, L = kPointLine;
    const Case cases[] = {
        {"a first line starts at latitude 0, longitude 0",
         {{D, L, {30000, 0}, COLOUR_RED}},
         {{{0, 0}, COLOUR_RED}, {{15000, 0}, COLOUR_RED}, {{30000, 0}, COLOUR_RED}},
         {},
         50,
         200},
        {"a track that starts with a line goes on from the last drawing point",
         {{D, M, {-30000, 20000}, COLOUR_RED}, {T, L, {30000, 20000}, COLOUR_BLUE}},
         {{{-29000, 20000}, COLOUR_BLUE},
          {GreatCirclePoint({-30000, 20000}, {30000, 20000}, 0.5), COLOUR_BLUE},
          {{29000, 20000}, COLOUR_BLUE}},
         {COLOUR_RED},
         50,
         300},
        {"two moves draw nothing",
         {{D, M, {10000, 10000}, COLOUR_RED}, {D, M, {20000, 20000}, COLOUR_RED}},
         {},
         {COLOUR_RED},
         0,
         0},
        {"both ends on the far side draw nothing",
         {{D, M, {150000, 10000}, COLOUR_RED}, {D, L, {-150000, 20000}, COLOUR_RED}},
         {},
         {COLOUR_RED},
         0,
         0},
        {"a line over the rim stops at the rim",
         {{D, M, {60000, 0}, COLOUR_GREEN}, {D, L, {120000, 0}, COLOUR_GREEN}},
         {{{60000, 0}, COLOUR_GREEN}, {{80000, 0}, COLOUR_GREEN}, {{89000, 0}, COLOUR_GREEN}},
         {},
         20,
         60},
        {"the pen carries on after a move in the track list",
         {{T, L, {0, 30000}, COLOUR_BLUE},
          {T, M, {-40000, 0}, COLOUR_BLUE},
          {T, L, {-40000, -30000}, COLOUR_BLUE}},
         {{{0, 15000}, COLOUR_BLUE}, {{-40000, -15000}, COLOUR_BLUE}},
         {},
         100,
         400},
    };
    for (const Case &c : cases) {
        SetUp();
        FirstCycle();
        for (const Entry &e : c.entries)
            ASSERT_EQ(AppendPoint(e.list, e.kind, e.p.lon, e.p.lat, e.colour), 0) << c.what;
        ds.flags.graphics = true;
        ds.flags.text = false;
        EXPECT_EQ(GraphicsPass(ds), kPassComplete) << c.what;
        EXPECT_FALSE(ds.flags.graphics) << c.what;
        EXPECT_TRUE(ds.flags.text) << c.what;
        EXPECT_TRUE(ds.transferNeeded) << c.what;
        for (const Expect &x : c.drawn)
            EXPECT_TRUE(NearColour(x.p, x.colour)) << c.what << ": " << x.p.lon << " " << x.p.lat;
        for (int32_t colour : c.absent)
            EXPECT_EQ(Count(colour), 0) << c.what;
        int pels = Count(COLOUR_RED) + Count(COLOUR_BLUE) + Count(COLOUR_GREEN);
        EXPECT_GE(pels, c.minPels) << c.what;
        EXPECT_LE(pels, c.maxPels) << c.what;
        TearDown();
    }
}

TEST_F(GraphicsPassTest, DrawingsAreIncrementalTracksAreRedrawnAndMarksComeAgain) {
    // 100 lines zigzagging across the southern half.
    ASSERT_EQ(AppendPoint(PointList::Draw, kPointMove, -60000, -30000, COLOUR_RED), 0);
    for (int i = 1; i <= 100; i++)
        ASSERT_EQ(AppendPoint(PointList::Draw, kPointLine, -60000 + 1200 * i,
                              i % 2 ? -20000 : -30000, COLOUR_RED),
                  0);
    ASSERT_EQ(AppendPoint(PointList::Track, kPointMove, -60000, 50000, COLOUR_BLUE), 0);
    ASSERT_EQ(AppendPoint(PointList::Track, kPointLine, -30000, 50000, COLOUR_BLUE), 0);
    MarkFields fields;
    ASSERT_EQ(AppendMark(fields, "m"), 0);
    FirstCycle();
    ASSERT_GT(Count(COLOUR_RED), 300);
    ASSERT_GT(Count(COLOUR_BLUE), 30);
    for (PointEntry *e = FirstPoint(PointList::Draw); e; e = NextPoint(*e))
        EXPECT_EQ(e->drawn, e->kind == kPointLine ? 1 : 0);

    // One more line, from the zigzag's end up the meridian 60 E. On a cleared
    // overlay only it and the track appear.
    ClearOverlay(ds);
    FirstMark()->drawn = 1;
    ASSERT_EQ(AppendPoint(PointList::Draw, kPointLine, 60000, 40000, COLOUR_GREEN), 0);
    ds.flags.graphics = true;
    ds.flags.text = false;
    EXPECT_EQ(GraphicsPass(ds), kPassComplete);
    EXPECT_EQ(Count(COLOUR_RED), 0) << "lines already drawn are not drawn again";
    EXPECT_TRUE(NearColour({60000, 10000}, COLOUR_GREEN));
    EXPECT_TRUE(NearColour({60000, 35000}, COLOUR_GREEN));
    EXPECT_TRUE(NearColour(GreatCirclePoint({-60000, 50000}, {-30000, 50000}, 0.5), COLOUR_BLUE))
        << "tracks every time";
    EXPECT_TRUE(ds.flags.text);
    EXPECT_EQ(FirstMark()->drawn, 0) << "marks are drawn again on top";
}

TEST_F(GraphicsPassTest, CycleRunsThePassOnlyWhenItsConditionsHold) {
    struct Case {
        const char *what;
        int32_t side;     // client square
        uint8_t graphics; // GRAPHICS setting
        bool points;      // the lists hold a line
        bool ran;
    } cases[] = {
        {"a line on a large globe", 201, 1, true, true},
        {"diameter 63 is too small", 63, 1, true, false},
        {"diameter 65 is large enough", 65, 1, true, true},
        {"GRAPHICS off", 201, 0, true, false},
        {"empty lists", 201, 1, false, false},
    };
    for (const Case &c : cases) {
        SetUp();
        SetClient(c.side, c.side);
        displaySettings.GRAPHICS = c.graphics;
        if (c.points) {
            ASSERT_EQ(AppendPoint(PointList::Track, kPointLine, 10000, 10000, COLOUR_RED), 0);
        }
        ASSERT_EQ(DrawCycle(ds), 0) << c.what;
        EXPECT_EQ(!ds.flags.graphics, c.ran) << c.what;
        EXPECT_EQ(Count(COLOUR_RED) > 0, c.ran) << c.what;
        TearDown();
    }
}

TEST_F(GraphicsPassTest, ErasingTheTracksRemovesOnlyTheTracks) {
    ASSERT_EQ(AppendPoint(PointList::Draw, kPointMove, -30000, -20000, COLOUR_RED), 0);
    ASSERT_EQ(AppendPoint(PointList::Draw, kPointLine, 30000, -20000, COLOUR_RED), 0);
    ASSERT_EQ(AppendPoint(PointList::Track, kPointMove, -30000, 20000, COLOUR_BLUE), 0);
    ASSERT_EQ(AppendPoint(PointList::Track, kPointLine, 30000, 20000, COLOUR_BLUE), 0);
    FirstCycle();
    const int red = Count(COLOUR_RED);
    ASSERT_GT(red, 50);
    ASSERT_GT(Count(COLOUR_BLUE), 50);

    ErasePointList(PointList::Track);
    EXPECT_EQ(lineCount, 0);
    EXPECT_EQ(overlayCleared, 1);
    EXPECT_EQ(FirstPoint(PointList::Track), nullptr);
    EXPECT_EQ(RetiredGraphicsCount(), 2u);
    ASSERT_EQ(DrawCycle(ds), 0);
    EXPECT_EQ(overlayCleared, 0);
    EXPECT_EQ(RetiredGraphicsCount(), 0u) << "freed at the start of the cycle";
    EXPECT_EQ(Count(COLOUR_BLUE), 0);
    EXPECT_EQ(Count(COLOUR_RED), red) << "the drawings are drawn again, pel for pel";
    // On the screen the track's pels show the globe again, the drawing's
    // pels stay red.
    Bitmap screen;
    ASSERT_EQ(HeadlessScreenCopy(screen), 0);
    const int32_t rowBytes = drawSurfaces.rowBytes;
    for (double t = 0.1; t < 0.95; t += 0.2) {
        DiscPoint q;
        LonLat p = GreatCirclePoint({-30000, 20000}, {30000, 20000}, t);
        LL2PEL(p.lon, p.lat, 0, q);
        int32_t x = ds.r + q.x, y = ds.r + q.y;
        EXPECT_EQ(BitmapPel(screen, x, y),
                  drawSurfaces.flatmap[static_cast<std::size_t>(y * rowBytes + x)]);
        LonLat s = GreatCirclePoint({-30000, -20000}, {30000, -20000}, t);
        bool redNear = false;
        LL2PEL(s.lon, s.lat, 0, q);
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                redNear |= BitmapPel(screen, ds.r + q.x + dx, ds.r + q.y + dy) ==
                           StandardColourIndex(COLOUR_RED);
        EXPECT_TRUE(redNear) << t;
    }
}

// The stress test: two threads (as the window thread and the command thread
// would) run graphics commands that add and remove lines, tracks and marks at
// random and request redraws while the drawing thread runs cycles that walk
// the lists.
std::atomic<int> cyclesDone{0};

intptr_t StressWindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    if (msg == UM_DRAWDONE) cyclesDone++;
    if (msg == UM_DRAWERROR) ADD_FAILURE() << reinterpret_cast<const char *>(p1);
    return ClientWindowProc(msg, p1, p2);
}

// Runs one graphics command with its words after the command word.
void Run(int32_t (*handler)(std::string &), const std::string &rest) {
    std::string line = rest;
    handler(line);
}

void ChangeListsAtRandom(unsigned seed, int rounds) {
    std::mt19937 random(seed);
    for (int i = 0; i < rounds; i++) {
        // Positions on a coarse grid, so that deletions find marks.
        std::string lat = std::to_string(static_cast<int>(random() % 13) * 5 - 30);
        std::string lon = std::to_string(static_cast<int>(random() % 25) * 5 - 60);
        std::string position = lat + " " + lon;
        const char *list = random() % 2 ? " TRACK" : "";
        switch (random() % 10) {
        case 0:
            Run(CommandGerase, list);
            break;
        case 1:
        case 2:
            Run(CommandGmove, position + list);
            break;
        case 3:
        case 4:
        case 5:
            Run(CommandGline, position + list);
            break;
        case 6:
        case 7:
            Run(CommandMark, position + (random() % 4 == 0 ? " CLOCK 3600" : "") +
                                 (random() % 2 ? " LABEL label" : ""));
            break;
        default:
            Run(CommandMark, position + " DELETE");
            break;
        }
        if (random() % 2) RequestRedraw();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
    }
}

TEST(GraphicsListStress, AddAndRemoveWhileTheDrawingThreadWalks) {
    WsSetImplementation(HeadlessWindowSystem());
    HeadlessReset();
    ResetGraphicsList();
    HeadlessSetClientSize(201, 201);
    AssignStartupDefaults(displaySettings);
    displaySettings.GMTOFFSET = 3600;
    displaySettings.DAYOFFSET = 0;
    displaySettings.clientWidth = 201;
    displaySettings.clientHeight = 201;
    displaySettings.IDLEDRAW = 0;
    displaySettings.SUNLIGHT = 0;
    displaySettings.ERRORBOX = 0; // "Unmatched lat/lon" goes to the diagnostic output
    errorPending = 0;
    drawInterrupt = 0;

    std::thread drawing(DrawingThread);
    WaitEvent(drawReady);
    PostEvent(drawGo);
    SetWindowReady(true);
    std::thread window([] { WsRunLoop(StressWindowProc); });

    std::thread commands(ChangeListsAtRandom, 1u, 1500);
    ChangeListsAtRandom(2u, 1500);
    commands.join();

    // The counters agree with the lists.
    int32_t marks = 0, clocks = 0;
    for (MarkEntry *m = FirstMark(); m; m = NextMark(*m)) {
        marks++;
        clocks += m->clock != NO_VALUE;
    }
    EXPECT_EQ(MARKS, marks);
    EXPECT_EQ(CLOCKMARKS, clocks);

    // A last request must complete, and it frees what was retired before it.
    int before = cyclesDone;
    RequestRedraw();
    for (int i = 0; i < 6000 && cyclesDone == before; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(cyclesDone, before);
    // The cycle that request started freed everything retired before it.
    for (int i = 0; i < 6000 && RetiredGraphicsCount() != 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(RetiredGraphicsCount(), 0u);

    UpdateTimer(false, TimerReason::Refresh);
    WsPostMessage(WM_QUIT, 0, 0);
    window.join();
    EndDrawingThread();
    drawing.join();
    ReleaseSurfaces();
    ResetGraphicsList();
    HeadlessReset();
}

} // namespace
