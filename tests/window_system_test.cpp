// The headless window system, the window timer's two reasons, redraw requests
// and the scheduling of the timed refresh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "platform/bitmap.h"
#include "platform/headless_window.h"
#include "platform/standard_colours.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "ui/refresh_timer.h"

namespace {

// One message as Recorder saw it, kept in the global `seen` that SetUp clears.
struct Seen {
    uint32_t msg;
    intptr_t p1;
};
std::vector<Seen> seen;

// Records messages; a posted WM_USER + 99 ends the loop.
intptr_t Recorder(uint32_t msg, intptr_t p1, intptr_t) {
    // Every message is recorded, including WM_USER + 99. Its WM_QUIT is queued behind anything
    // already waiting.
    seen.push_back({msg, p1});
    if (msg == WM_USER + 99) WsPostMessage(WM_QUIT, 0, 0);
    return 0;
}

// Each test starts from a reset headless system with both timer reasons off and REFRESH 300.
// TearDown turns both reasons off again so no timer outlives a test.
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
    // Setting the client size queues WM_SIZE, which comes first in the order below. The three
    // WsInvalidate calls produce one WM_PAINT, and it sits where the first request was made:
    // before WM_USER + 2, even though one request came after it.
    HeadlessSetClientSize(40, 30);
    WsPostMessage(WM_USER + 1, 7, 0);
    WsInvalidate();
    WsInvalidate();
    WsPostMessage(WM_USER + 2, 8, 0);
    WsInvalidate();
    WsPostMessage(WM_USER + 99, 0, 0);
    // A post from another thread joins the same queue. It is still handled before the quit,
    // because the quit is only posted while WM_USER + 99 is being handled.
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
    // A 5 ms timer over about 100 ms of idle loop. Only two ticks are required, which leaves room
    // for slow scheduling. Each WM_TIMER carries kWindowTimerId in p1.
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
    // The client area is 10 x 8. Fills reaching past its edges are clipped and still return 0.
    HeadlessSetClientSize(10, 8);
    EXPECT_EQ(WsFillRect({-5, -5, 100, 100}, COLOUR_GRAY), 0);
    EXPECT_EQ(WsFillRect({0, 0, 2, 2}, 0), -1) << "0 is no colour code";
    EXPECT_EQ(WsFillRect({8, 6, 12, 12}, COLOUR_RED), 0);
    // The 3 x 3 source is a blue box with a white point at (2, 2), as the later reads of source
    // pels (2, 1) and (2, 2) show.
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
    // Takes a snapshot of the client area as a bitmap whose pels hold standard colour indexes. The
    // red fill {8, 6, 12, 12} is clipped to columns 8–9 and rows 6–7. Column -1 of the copy is
    // dropped, so screen column 0 shows source column 2.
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

// --- thread rules -----------------------------------------------------------

// A loop running on a thread of its own, with a procedure that records what it
// took and ends the loop on WM_USER + 99.
class LoopThread {
  public:
    // The promise only shows the thread has started. Posting WM_USER + 50 and polling up to 5000
    // ms for sawStart shows the loop is running and answering, so callers can then assert that
    // they are off the window thread.
    explicit LoopThread(WindowProcedure procedure) {
        thread_ = std::thread([this, procedure] {
            id_ = std::this_thread::get_id();
            started_.set_value();
            result_ = WsRunLoop(procedure);
        });
        started_.get_future().wait();
        // The loop has begun once it answers a message.
        WsPostMessage(WM_USER + 50, 0, 0);
        for (int i = 0; i < 5000 && !sawStart; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Ends the loop if End was not called, so the thread is never destroyed while still joinable,
    // which would call std::terminate.
    ~LoopThread() {
        if (thread_.joinable()) End();
    }
    // WM_USER + 99 makes Recorder or PaintingRecorder post WM_QUIT, and join waits for the loop to
    // return. Call End at most once, since joining an already joined thread throws.
    int End() {
        WsPostMessage(WM_USER + 99, 0, 0);
        thread_.join();
        return result_;
    }
    std::thread::id Id() const { return id_; }
    // Shared by every LoopThread. Tests set it to false before building each one so an earlier
    // loop's start is not mistaken for this one's.
    static std::atomic<bool> sawStart;

  private:
    std::thread thread_;
    std::thread::id id_;
    std::promise<void> started_;
    int result_ = -1;
};
std::atomic<bool> LoopThread::sawStart{false};

// Painting results on the window thread, from the procedure's WM_PAINT.
std::atomic<int> paintBegin{1}, paintEnd{1};

// Paint results start at 1, so a 0 proves that a WM_PAINT was handled on the loop thread and both
// calls succeeded there. Recorder then records the message and ends the loop on WM_USER + 99.
intptr_t PaintingRecorder(uint32_t msg, intptr_t p1, intptr_t p2) {
    if (msg == WM_USER + 50) LoopThread::sawStart = true;
    if (msg == WM_PAINT) {
        WsRect update;
        paintBegin = WsBeginPaint(update);
        paintEnd = WsEndPaint();
    }
    return Recorder(msg, p1, p2);
}

// Painting belongs to the window thread: from another thread while the loop
// runs it is turned away and counted; on the window thread, and from any
// thread while no loop runs, it works.
TEST_F(HeadlessTest, PaintingFromAnotherThreadIsTurnedAway) {
    HeadlessSetClientSize(10, 10);
    WsRect update;
    // Violations are measured from this starting count rather than from zero.
    const int before = WsThreadViolations();
    EXPECT_EQ(WsBeginPaint(update), 0) << "no loop: any thread stands in";
    EXPECT_EQ(WsEndPaint(), 0);
    EXPECT_TRUE(WsOnWindowThread());

    LoopThread::sawStart = false;
    paintBegin = paintEnd = 1;
    {
        LoopThread loop(PaintingRecorder);
        ASSERT_TRUE(LoopThread::sawStart);
        EXPECT_FALSE(WsOnWindowThread());
        testing::internal::CaptureStderr();
        // Three violations are counted here: WsBeginPaint, WsEndPaint, and a second WsRunLoop
        // while one runs.
        EXPECT_EQ(WsBeginPaint(update), kWsWrongThread);
        EXPECT_EQ(WsEndPaint(), kWsWrongThread);
        EXPECT_EQ(WsRunLoop(Recorder), kWsWrongThread) << "one loop at a time";
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("WsBeginPaint called off the window thread"), std::string::npos) << err;
        EXPECT_EQ(WsThreadViolations(), before + 3);

        // The drawing thread's operations are allowed from any thread.
        EXPECT_EQ(WsFillRect({0, 0, 10, 10}, COLOUR_RED), 0);
        WsInvalidate();
        EXPECT_EQ(loop.End(), 0);
    }
    EXPECT_EQ(paintBegin, 0) << "WM_PAINT painted on the window thread";
    EXPECT_EQ(paintEnd, 0);
    EXPECT_EQ(WsThreadViolations(), before + 3);
    EXPECT_TRUE(WsOnWindowThread()) << "the loop has ended";
}

// Every window-thread-only operation of the menus, the pointer, placement,
// questions and the file chooser is turned away from another thread while
// the loop runs, leaves the twin's records alone, and is counted.
TEST_F(HeadlessTest, DesktopOperationsFromAnotherThreadAreTurnedAway) {
    // Pairs the name each operation uses in its off-thread diagnostic with a call that returns
    // that operation's result code.
    struct Case {
        const char *name;
        int (*call)();
    };
    static const WsMenuEntry kEntry[] = {{100, 0, true, "~Options"}, {101, 100, false, "~Run"}};
    static const Case kCases[] = {
        {"WsCreateMenus",
         [] {
             return WsCreateMenus({kEntry, 2, nullptr, 0, 0});
         }},
        {"WsSetMenuItem", [] { return WsSetMenuItem(101, WsMenuAttribute::Checked, true); }},
        {"WsShowMenuBar", [] { return WsShowMenuBar(false); }},
        {"WsPopUpMenu", [] { return WsPopUpMenu(1, 2); }},
        {"WsSetPointer", [] { return WsSetPointer(WsPointerShape::CrossHair); }},
        {"WsQueryPointer",
         [] {
             WsPointerInfo info;
             return WsQueryPointer(info);
         }},
        {"WsScreenSize",
         [] {
             int32_t w, h;
             return WsScreenSize(w, h);
         }},
        {"WsDefaultPlacement",
         [] {
             WsRect r;
             return WsDefaultPlacement(r);
         }},
        {"WsFrameRect",
         [] {
             WsRect r;
             return WsFrameRect(r);
         }},
        {"WsFrameForClient",
         [] {
             WsRect r;
             return WsFrameForClient({0, 0, 10, 10}, r);
         }},
        {"WsPlaceFrame",
         [] {
             return WsPlaceFrame({0, 0, 100, 100});
         }},
        {"WsFrameAction", [] { return WsFrameAction(WsFrameOp::ToBottom); }},
        {"WsSetFrameIcon", [] { return WsSetFrameIcon(true); }},
        {"WsChooseFile",
         [] {
             std::string name;
             return WsChooseFile("t", "Run", "*.trv", name);
         }},
    };
    HeadlessSetClientSize(10, 10);
    const int before = WsThreadViolations();
    LoopThread::sawStart = false;
    {
        LoopThread loop(PaintingRecorder);
        ASSERT_TRUE(LoopThread::sawStart);
        // Clearing the call log here makes the final comparison show that no turned-away operation
        // left a record; only the alarm does.
        HeadlessClearCalls();
        for (const Case &c : kCases) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(c.call(), kWsWrongThread) << c.name;
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find(std::string(c.name) + " called off the window thread"),
                      std::string::npos)
                << err;
        }
        testing::internal::CaptureStderr();
        // These two return answers rather than codes, so they are checked by value: No and None.
        // They add the 2 to the expected count. Their stderr is captured only to keep it out of
        // the output.
        EXPECT_EQ(WsQuestion("q", "?", WsQuestionButtons::YesNo, BoxIcon::Warning), WsAnswer::No);
        EXPECT_EQ(WsWindowBelow(), WsBelow::None);
        testing::internal::GetCapturedStderr();
        WsAlarm(WsAlarmKind::Warning); // any thread
        EXPECT_EQ(HeadlessCalls(), std::vector<std::string>{"alarm warning"});
        EXPECT_EQ(loop.End(), 0);
    }
    EXPECT_EQ(WsThreadViolations(), before + static_cast<int>(std::size(kCases)) + 2);
}

// The twin's frame: the client area lies inside fixed decorations; placing
// the frame resizes the client area (with WM_SIZE), hiding the menu bar gives
// its height to the client area, and frame actions report state changes.
TEST_F(HeadlessTest, FrameAndMenusAreRecorded) {
    // Id 534 appears under two parents. Checking it is seen in both the bar copy and the pop-up
    // copy of the menus.
    static const WsMenuEntry kEntries[] = {
        {100, 0, true, "~Options"}, {101, 100, false, "~Run"},  {534, 100, false, "~Help"},
        {370, 100, true, "~Land"},  {534, 370, false, "~Help"},
    };
    HeadlessSetClientSize(300, 200);
    ASSERT_EQ(WsCreateMenus({kEntries, 5, nullptr, 0, 0}), 0);
    WsRect client;
    WsRect frame;
    ASSERT_EQ(WsFrameRect(frame), 0);
    // For a 100 x 200 client rect, the frame is 108 wide and 248 high. The decorations add 8
    // across and 48 down while the menu bar is shown.
    ASSERT_EQ(WsFrameForClient({10, 20, 110, 220}, client), 0);
    EXPECT_EQ(client.right - client.left, 108);
    EXPECT_EQ(client.top - client.bottom, 200 + 4 + 24 + 20) << "with the menu bar";

    EXPECT_EQ(WsSetMenuItem(534, WsMenuAttribute::Checked, true), 0);
    // An id the menus do not hold gives -1.
    EXPECT_EQ(WsSetMenuItem(999, WsMenuAttribute::Checked, true), -1);
    EXPECT_EQ(HeadlessMenuItem(534, WsMenuAttribute::Checked, HeadlessMenuCopy::Bar), 1);
    EXPECT_EQ(HeadlessMenuItem(534, WsMenuAttribute::Checked, HeadlessMenuCopy::PopUp), 1);
    EXPECT_EQ(HeadlessMenuItem(101, WsMenuAttribute::Enabled, HeadlessMenuCopy::PopUp), 1);

    seen.clear();
    // The client height grows from 200 to 220 when the bar is hidden, so the bar takes 20. The
    // change queues the second WM_SIZE.
    EXPECT_EQ(WsShowMenuBar(false), 0);
    EXPECT_FALSE(HeadlessMenuBarShown());
    int32_t w, h;
    WsClientSize(w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 220) << "the bar's height goes to the client area";

    // With the bar hidden, a 208 x 128 frame leaves a 200 x 100 client area: 8 across and 28 down
    // for the decorations.
    EXPECT_EQ(WsPlaceFrame({50, 60, 50 + 208, 60 + 128}), 0);
    WsClientSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    // Activate queues WM_ACTIVATE 1. The first Minimize queues WM_MINMAXFRAME and WM_ACTIVATE 0.
    // The second Minimize queues nothing, because the state does not change.
    EXPECT_EQ(WsFrameAction(WsFrameOp::Activate), 0);
    EXPECT_EQ(WsFrameAction(WsFrameOp::Minimize), 0);
    EXPECT_EQ(WsFrameAction(WsFrameOp::Minimize), 0);
    WsPostMessage(WM_USER + 99, 0, 0);
    WsRunLoop(Recorder);
    std::vector<std::pair<uint32_t, intptr_t>> got;
    for (const Seen &m : seen)
        got.emplace_back(m.msg, m.p1);
    // Sizes: HeadlessSetClientSize, the hidden bar, the placed frame.
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, intptr_t>>{{WM_SIZE, 0},
                                                               {WM_SIZE, 0},
                                                               {WM_SIZE, 0},
                                                               {WM_ACTIVATE, 1},
                                                               {WM_MINMAXFRAME, kFrameMinimized},
                                                               {WM_ACTIVATE, 0},
                                                               {WM_USER + 99, 0}}));
}

// An implementation whose message box records the thread it runs on.
std::atomic<int> boxesShown{0};
// Written by RecordingBox: the thread the box ran on, and the messages the procedure had seen by
// then.
std::thread::id boxThread;
std::vector<uint32_t> seenWhenBoxShown;

// Returns 7, a value the headless box is not relied on to give, so an answer of 7 shows it came
// from this box.
int RecordingBox(const char *, const char *, BoxIcon, BoxButtons) {
    boxThread = std::this_thread::get_id();
    seenWhenBoxShown.clear();
    for (const Seen &s : seen)
        seenWhenBoxShown.push_back(s.msg);
    boxesShown++;
    return 7;
}

// A copy of the headless operations table with only messageBox replaced. It is built once by the
// static initializer.
const WindowSystemOps *RecordingBoxOps() {
    static WindowSystemOps ops = [] {
        WindowSystemOps o = *HeadlessWindowSystem();
        o.messageBox = RecordingBox;
        return o;
    }();
    return &ops;
}

// A message box asked on another thread while the loop runs is shown by the
// window thread, after what was posted before it, and the asking thread gets
// the answer; without a loop it is shown at once.
TEST_F(HeadlessTest, MessageBoxFromAnotherThreadIsShownByTheLoop) {
    WsSetImplementation(RecordingBoxOps());
    boxesShown = 0;
    // With no loop running, the box is shown at once on the asking thread.
    EXPECT_EQ(WsMessageBox("T", "no loop", BoxIcon::Information, BoxButtons::Ok), 7);
    EXPECT_EQ(boxThread, std::this_thread::get_id());

    LoopThread::sawStart = false;
    {
        LoopThread loop(PaintingRecorder);
        ASSERT_TRUE(LoopThread::sawStart);
        // Posted before the box is asked for. The last message seen when the box appears must be
        // this one, so the box request queued behind it.
        WsPostMessage(WM_USER + 1, 0, 0);
        EXPECT_EQ(WsMessageBox("T", "from a worker", BoxIcon::Warning, BoxButtons::Cancel), 7);
        EXPECT_EQ(boxThread, loop.Id());
        EXPECT_EQ(boxesShown, 2);
        ASSERT_FALSE(seenWhenBoxShown.empty());
        EXPECT_EQ(seenWhenBoxShown.back(), WM_USER + 1u) << "after what was posted before it";
        EXPECT_EQ(loop.End(), 0);
    }
    // The procedure never sees WM_USER - 1, which the message text marks as the layer's own.
    for (const Seen &s : seen)
        EXPECT_NE(s.msg, WM_USER - 1) << "the layer's own message stays the layer's";
    WsSetImplementation(HeadlessWindowSystem());
}

// Boxes asked while the loop ends are shown all the same: no asking thread
// waits for ever.
TEST_F(HeadlessTest, MessageBoxesAskedAsTheLoopEndsAreAnswered) {
    WsSetImplementation(RecordingBoxOps());
    boxesShown = 0;
    // Twenty rounds vary when the asking thread reaches the loop relative to End's quit. The 10 s
    // wait turns a lost request into a failure instead of a hang, and each round must show exactly
    // one box.
    for (int round = 0; round < 20; round++) {
        LoopThread::sawStart = false;
        LoopThread loop(PaintingRecorder);
        ASSERT_TRUE(LoopThread::sawStart);
        auto asked = std::async(std::launch::async, [] {
            return WsMessageBox("T", "late", BoxIcon::Warning, BoxButtons::Cancel);
        });
        EXPECT_EQ(loop.End(), 0);
        ASSERT_EQ(asked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(asked.get(), 7);
    }
    EXPECT_EQ(boxesShown, 20);
    WsSetImplementation(HeadlessWindowSystem());
}

TEST_F(HeadlessTest, RefreshPeriodFollowsTheInterval) {
    struct Case {
        // Short intervals give short periods (1 s gives 100 ms, 60 s gives 3050 ms). From 199 s
        // upward the period stays at 10000 ms.
        int32_t refresh, period;
    } cases[] = {{1, 100}, {60, 3050}, {199, 10000}, {300, 10000}, {86400, 10000}};
    for (const Case &c : cases) {
        displaySettings.REFRESH = c.refresh;
        EXPECT_EQ(RefreshTimerPeriod(), c.period) << c.refresh;
    }
}

TEST_F(HeadlessTest, FastReasonOverridesRefresh) {
    displaySettings.REFRESH = 60;
    // Refresh alone gives 3050 ms for REFRESH 60. While the fast reason is on, its 500 ms wins.
    // With both reasons off, the period is 0.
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
    // Repeated requests leave drawInterrupt and redrawPending at 1, not 3, and turn the refresh
    // reason off. Each post still counts on the event: ResetEvent returns 3 and leaves it
    // unposted.
    RequestRedraw();
    RequestRedraw();
    RequestRedraw();
    EXPECT_EQ(drawInterrupt, 1);
    EXPECT_EQ(redrawPending, 1);
    EXPECT_FALSE(TimerReasonOn(TimerReason::Refresh));
    EXPECT_EQ(ResetEvent(drawRequest), 3u) << "three posts, merged into one wake-up";
    EXPECT_FALSE(EventIsPosted(drawRequest));
    // Cleared so later tests see no leftover interrupt.
    drawInterrupt = 0;
}

TEST_F(HeadlessTest, CompletedCycleSchedulesTheNextWholeMultiple) {
    displaySettings.SUNLIGHT = 1;
    displaySettings.REFRESH = 300;
    redrawPending = 1;
    // now is 150 s past a multiple of 300, so the next refresh is the next whole multiple, now +
    // 150. A completed cycle also clears redrawPending, and REFRESH 300 gives the 10000 ms period
    // from the table.
    const time_t now = 1700000000 - 1700000000 % 300 + 150;
    ScheduleRefresh(now);
    EXPECT_EQ(NextRefresh(), now + 150);
    EXPECT_TRUE(TimerReasonOn(TimerReason::Refresh));
    EXPECT_EQ(HeadlessTimerPeriod(), 10000);
    EXPECT_EQ(redrawPending, 0);

    ResetEvent(drawRequest);
    // The tick posts drawRequest only once the time is strictly past NextRefresh, and then turns
    // the refresh reason off.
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
    // now is 100 s past the hour. SetRefresh(60) moves the moment to the next multiple of 60, now
    // - 100 + 120, and the timer to 3050 ms.
    const time_t now = 1700000000 - 1700000000 % 3600 + 100;
    ScheduleRefresh(now);
    SetRefresh(60, now);
    EXPECT_EQ(displaySettings.REFRESH, 60);
    EXPECT_EQ(NextRefresh(), now - 100 + 120);
    EXPECT_EQ(HeadlessTimerPeriod(), 3050);
    SetRefresh(0, now);
    EXPECT_EQ(displaySettings.REFRESH, 1) << "0 is stored as 1";
    EXPECT_EQ(HeadlessTimerPeriod(), 100);
    // SUNLIGHT is not reset by the fixture, so it is restored here along with REFRESH.
    displaySettings.SUNLIGHT = 0;
    displaySettings.REFRESH = 300;
}

} // namespace
