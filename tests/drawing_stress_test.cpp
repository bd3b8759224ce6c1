// The drawing thread under fire: one thread changes settings and requests
// redraws at random while cycles run, get interrupted and resume, and the
// window thread paints. Under ThreadSanitizer this proves the engine free of
// data races; everywhere it proves it ends with a complete picture.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "model/display_settings.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "platform/headless_window.h"
#include "platform/sync.h"
#include "render/drawing_thread.h"
#include "ui/client_window.h"

namespace {

// Incremented on the window thread and read on the test thread, hence atomic.
std::atomic<int> cyclesDone{0};

// Counts completed cycles and fails the test on any drawing error, using p1 as the error text. It
// then hands every message to ClientWindowProc, so painting and the client's own handling still
// run.
intptr_t StressWindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    if (msg == UM_DRAWDONE) cyclesDone++;
    if (msg == UM_DRAWERROR) ADD_FAILURE() << reinterpret_cast<const char *>(p1);
    return ClientWindowProc(msg, p1, p2);
}

// One of eight kinds of change is chosen per call. The view latitude and longitude, and the client
// width and height, are each written as a pair under CriticalSectionGuard, so a reader holding the
// same guard sees both old or both new values. The side runs from 101 to 400, with the height 10
// more.
void RandomChange(std::mt19937 &random) {
    DisplaySettings &s = displaySettings;
    switch (random() % 8) {
    case 0: {
        CriticalSectionGuard critical;
        s.VIEWLAT = static_cast<int32_t>(random() % 180001) - 90000;
        s.VIEWLON = static_cast<int32_t>(random() % 360001) - 180000;
        break;
    }
    case 1:
        s.gridLon10 = random() % 2, s.gridLon30 = !s.gridLon10;
        break;
    case 2:
        s.gridLat90 = random() % 2, s.GRIDPOLAR = random() % 2;
        break;
    case 3:
        s.BACKCOLOR = random() % 2 ? COLOUR_GRAY : COLOUR_DARKBLUE;
        break;
    case 4:
        s.SHADING = random() % 2;
        break;
    case 5:
        s.SUNLIGHT = random() % 2;
        break;
    case 6:
        s.TWILIGHT = static_cast<int32_t>(random() % 18001);
        break;
    default: {
        int32_t side = 101 + static_cast<int32_t>(random() % 300);
        CriticalSectionGuard critical;
        s.clientWidth = side;
        s.clientHeight = side + 10;
        break;
    }
    }
}

// The fixed seed makes the sequence of changes repeatable, though thread timing is not. Each of
// the 300 rounds makes a change, invalidates the window one time in three so that the window
// thread paints, requests a redraw, and sleeps up to 3 ms.
TEST(DrawingStress, RandomRequestsAndChangesWhileCyclesRun) {
    WsSetImplementation(HeadlessWindowSystem());
    HeadlessSetClientSize(420, 420);
    AssignStartupDefaults(displaySettings);
    displaySettings.GMTOFFSET = 3600;
    displaySettings.DAYOFFSET = 0;
    displaySettings.clientWidth = 420;
    displaySettings.clientHeight = 420;
    displaySettings.IDLEDRAW = 0;

    std::thread drawing(DrawingThread);
    WaitEvent(drawReady);
    PostEvent(drawGo);
    SetWindowReady(true);
    std::thread window([] { WsRunLoop(StressWindowProc); });

    std::mt19937 random(12345);
    for (int i = 0; i < 300; i++) {
        RandomChange(random);
        if (random() % 3 == 0) WsInvalidate();
        RequestRedraw();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    }
    // A last request with the settings left alone must complete.
    int before = cyclesDone;
    RequestRedraw();
    // The wait is bounded at 6000 x 10 ms, so a lost request fails the expectation below instead
    // of hanging.
    for (int i = 0; i < 6000 && cyclesDone == before; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(cyclesDone, before);

    UpdateTimer(false, TimerReason::Refresh);
    WsPostMessage(WM_QUIT, 0, 0);
    window.join();
    EndDrawingThread();
    drawing.join();
}

} // namespace
