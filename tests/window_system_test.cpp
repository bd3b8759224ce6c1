// The headless window system, the window timer's two reasons, redraw requests
// and the scheduling of the timed refresh.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "model/graphics_list.h"
#include "model/display_settings.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "platform/bitmap.h"
#include "platform/headless_window.h"
#include "platform/standard_colours.h"
#include "ui/refresh_timer.h"

namespace {

struct Seen {
    uint32_t msg;
    intptr_t p1;
};
std::vector<Seen> seen;

// Records messages; a posted WM_USER + 99 ends the loop.
intptr_t Recorder(uint32_t msg, intptr_t p1, intptr_t) {
    seen.push_back({msg, p1});
    if (msg == WM_USER + 99) WsPostMessage(WM_QUIT, 0, 0);
    return 0;
}

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessReset();
        seen.clear();
        UpdateTimer(false, TimerReason::Fast);
        UpdateTimer(false, TimerReason::Refresh);
        displaySettings.REFRESH = 300;
    }
    void TearDown() override {
        UpdateTimer(false, TimerReason::Fast);
        UpdateTimer(false, TimerReason::Refresh);
        HeadlessReset();
    }
};

TEST_F(HeadlessTest, MessagesInOrderAndPaintsCoalesced) {
    HeadlessSetClientSize(40, 30);
    WsPostMessage(WM_USER + 1, 7, 0);
    WsInvalidate();
    WsInvalidate();
    WsPostMessage(WM_USER + 2, 8, 0);
    WsInvalidate();
    WsPostMessage(WM_USER + 99, 0, 0);
    std::thread poster([] { WsPostMessage(WM_USER + 3, 9, 0); });
    poster.join();
    EXPECT_EQ(WsRunLoop(Recorder), 0);
    std::vector<uint32_t> order;
    for (const Seen &s : seen)
        order.push_back(s.msg);
    // The quit posted while handling WM_USER + 99 comes after what was queued.
    EXPECT_EQ(order, (std::vector<uint32_t>{WM_SIZE, WM_USER + 1, WM_PAINT, WM_USER + 2,
                                            WM_USER + 99, WM_USER + 3}));
}

TEST_F(HeadlessTest, TimerTicksWhileTheLoopIsIdle) {
    WsStartTimer(5);
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WsPostMessage(WM_USER + 99, 0, 0);
    });
    WsRunLoop(Recorder);
    stopper.join();
    WsStopTimer();
    int ticks = 0;
    for (const Seen &s : seen)
        if (s.msg == WM_TIMER) {
            ticks++;
            EXPECT_EQ(s.p1, kWindowTimerId);
        }
    EXPECT_GE(ticks, 2);
}

TEST_F(HeadlessTest, FillAndCopyAreClipped) {
    HeadlessSetClientSize(10, 8);
    EXPECT_EQ(WsFillRect({-5, -5, 100, 100}, COLOUR_GRAY), 0);
    EXPECT_EQ(WsFillRect({0, 0, 2, 2}, 0), -1) << "0 is no colour code";
    EXPECT_EQ(WsFillRect({8, 6, 12, 12}, COLOUR_RED), 0);
    Bitmap source;
    ASSERT_EQ(BitmapCreate(source, 3, 3), kBitmapDone);
    BitmapSetColour(source, COLOUR_BLUE);
    BitmapBox(source, 2, 2);
    BitmapSetColour(source, COLOUR_WHITE);
    BitmapMove(source, 2, 2);
    BitmapLine(source, 2, 2);
    // Lower-left corner of the source's pel (1, 1) at (-1, 6): pels beyond the
    // window's left and top edges are dropped.
    EXPECT_EQ(WsCopyRows(source, 1, 1, {-1, 6, 1, 8}), 0);

    Bitmap screen;
    ASSERT_EQ(HeadlessScreenCopy(screen), 0);
    ASSERT_EQ(screen.width, 10);
    const int gray = StandardColourIndex(COLOUR_GRAY), red = StandardColourIndex(COLOUR_RED),
              blue = StandardColourIndex(COLOUR_BLUE), white = StandardColourIndex(COLOUR_WHITE);
    EXPECT_EQ(BitmapPel(screen, 5, 4), gray);
    EXPECT_EQ(BitmapPel(screen, 9, 7), red);
    EXPECT_EQ(BitmapPel(screen, 8, 6), red);
    EXPECT_EQ(BitmapPel(screen, 7, 5), gray);
    EXPECT_EQ(BitmapPel(screen, 0, 6), blue);  // source (2, 1)
    EXPECT_EQ(BitmapPel(screen, 0, 7), white); // source (2, 2)
    EXPECT_EQ(BitmapPel(screen, 1, 6), gray);
}

TEST_F(HeadlessTest, RefreshPeriodFollowsTheInterval) {
    struct Case {
        int32_t refresh, period;
    } cases[] = {{1, 100}, {60, 3050}, {199, 10000}, {300, 10000}, {86400, 10000}};
    for (const Case &c : cases) {
        displaySettings.REFRESH = c.refresh;
        EXPECT_EQ(RefreshTimerPeriod(), c.period) << c.refresh;
    }
}

TEST_F(HeadlessTest, FastReasonOverridesRefresh) {
    displaySettings.REFRESH = 60;
    UpdateTimer(true, TimerReason::Refresh);
    EXPECT_EQ(HeadlessTimerPeriod(), 3050);
    UpdateTimer(true, TimerReason::Fast);
    EXPECT_EQ(HeadlessTimerPeriod(), 500);
    UpdateTimer(false, TimerReason::Refresh);
    EXPECT_EQ(HeadlessTimerPeriod(), 500) << "the fast reason keeps its period";
    UpdateTimer(true, TimerReason::Refresh);
    UpdateTimer(false, TimerReason::Fast);
    EXPECT_EQ(HeadlessTimerPeriod(), 3050) << "back to the refresh period";
    UpdateTimer(false, TimerReason::Refresh);
    EXPECT_EQ(HeadlessTimerPeriod(), 0);
    EXPECT_FALSE(TimerReasonOn(TimerReason::Refresh));
}

TEST_F(HeadlessTest, RequestRedrawSignalsAndCancelsTheRefresh) {
    ResetEvent(drawRequest);
    drawInterrupt = 0;
    redrawPending = 0;
    UpdateTimer(true, TimerReason::Refresh);
    RequestRedraw();
    RequestRedraw();
    RequestRedraw();
    EXPECT_EQ(drawInterrupt, 1);
    EXPECT_EQ(redrawPending, 1);
    EXPECT_FALSE(TimerReasonOn(TimerReason::Refresh));
    EXPECT_EQ(ResetEvent(drawRequest), 3u) << "three posts, merged into one wake-up";
    EXPECT_FALSE(EventIsPosted(drawRequest));
    drawInterrupt = 0;
}

TEST_F(HeadlessTest, CompletedCycleSchedulesTheNextWholeMultiple) {
    displaySettings.SUNLIGHT = 1;
    displaySettings.REFRESH = 300;
    redrawPending = 1;
    const time_t now = 1700000000 - 1700000000 % 300 + 150;
    ScheduleRefresh(now);
    EXPECT_EQ(NextRefresh(), now + 150);
    EXPECT_TRUE(TimerReasonOn(TimerReason::Refresh));
    EXPECT_EQ(HeadlessTimerPeriod(), 10000);
    EXPECT_EQ(redrawPending, 0);

    ResetEvent(drawRequest);
    RefreshTick(now + 150); // not later than the moment yet
    EXPECT_FALSE(EventIsPosted(drawRequest));
    RefreshTick(now + 151);
    EXPECT_TRUE(EventIsPosted(drawRequest));
    EXPECT_FALSE(TimerReasonOn(TimerReason::Refresh));
    ResetEvent(drawRequest);
    drawInterrupt = 0;

    // No sunlight and no clocks: nothing is scheduled.
    displaySettings.SUNLIGHT = 0;
    ScheduleRefresh(now);
    EXPECT_FALSE(TimerReasonOn(TimerReason::Refresh));
    // A clock mark is enough.
    CLOCKMARKS = 1;
    ScheduleRefresh(now);
    EXPECT_TRUE(TimerReasonOn(TimerReason::Refresh));
    CLOCKMARKS = 0;
}

TEST_F(HeadlessTest, SetRefreshMovesTheScheduledMoment) {
    displaySettings.SUNLIGHT = 1;
    const time_t now = 1700000000 - 1700000000 % 3600 + 100;
    ScheduleRefresh(now);
    SetRefresh(60, now);
    EXPECT_EQ(displaySettings.REFRESH, 60);
    EXPECT_EQ(NextRefresh(), now - 100 + 120);
    EXPECT_EQ(HeadlessTimerPeriod(), 3050);
    SetRefresh(0, now);
    EXPECT_EQ(displaySettings.REFRESH, 1) << "0 is stored as 1";
    EXPECT_EQ(HeadlessTimerPeriod(), 100);
    displaySettings.SUNLIGHT = 0;
    displaySettings.REFRESH = 300;
}

} // namespace
