// The command hand-over with a real command thread and the client window
// procedure on the headless message loop: results reach the window, the flags
// and the command dialog's state follow the hand-over, halts end a running
// command, a second hand-over never blocks the window, and WAIT REDRAW waits
// for a real drawing thread's cycle.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "macros/command_thread.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "platform/headless_window.h"
#include "platform/window_system.h"
#include "render/drawing_thread.h"
#include "render/surfaces.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "support/diag_capture.h"
#include "ui/client_window.h"

namespace {

// Called by the test's window procedure after the client window procedure
// has handled each message; returns true to end the loop.
std::function<bool(uint32_t msg, intptr_t p1)> afterMessage;

intptr_t TestWindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    intptr_t result = ClientWindowProc(msg, p1, p2);
    if (afterMessage && afterMessage(msg, p1)) WsPostMessage(WM_QUIT, 0, 0);
    return result;
}

class CommandThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessReset();
        displaySettings.ERRORBOX = 0;
        displaySettings.DIAG = 0;
        displaySettings.TEST = 0;
        ClearHaltFlags();
        commandRunning = 0;
        startupCommand = 0;
        pendingCommand.clear();
        redrawPending = 0;
        ResetEvent(commandTaken);
        ResetEvent(commandReady);
        ResetEvent(drawRequest);
        ResetMenuModel();
        ASSERT_TRUE(diag_.ok()) << std::strerror(errno);
        thread_ = std::thread(CommandThread);
        WaitEvent(commandTaken); // the thread is ready
    }
    void TearDown() override {
        EndCommandThread();
        thread_.join();
        afterMessage = nullptr;
        HeadlessReset();
        ClearHaltFlags();
        displaySettings.DIAG = 0;
        displaySettings.ERRORBOX = 1;
        ResetEvent(drawRequest);
        redrawPending = 0;
    }

    // Hands `command` over as a typed command would be and runs the window's
    // loop until `done` says so (by default: the command's completion).
    void HandOver(const std::string &command,
                  std::function<bool(uint32_t, intptr_t)> done = nullptr) {
        SetPendingCommand(command);
        afterMessage = done ? done : [](uint32_t msg, intptr_t) { return msg == UM_COMMANDDONE; };
        WsPostMessage(UM_RUNCOMMAND, 0, 0);
        WsRunLoop(TestWindowProc);
    }

    DiagCapture diag_{"cmdthr"};
    std::thread thread_;
};

TEST_F(CommandThreadTest, ResultsReachTheWindowAndTheHandOverCompletes) {
    displaySettings.DIAG = 1;
    struct Case {
        std::string command;
        int32_t result;
        std::vector<std::string> lines; // besides the ">> '...'" line
    } cases[] = {
        {"test", 0, {}},
        {"FOO 1 2", -1, {"=> Command 'FOO 1 2' is unknown", "RC=-1 from 'FOO 1 2'"}},
        {"REDRAW now", 2, {"RC=2 from 'REDRAW now'"}},
        {"macro", -3, {"RC=-3 from 'macro'"}},
        {"WAIT 1:75", 2, {"=> Error: Invalid time in 'WAIT 1:75'", "RC=2 from 'WAIT 1:75'"}},
    };
    for (const Case &c : cases) {
        int32_t before = CommandWindowSnapshot().dialogReadyCount;
        HandOver(c.command);
        CommandWindowState state = CommandWindowSnapshot();
        EXPECT_EQ(state.lastResult, c.result) << c.command;
        EXPECT_EQ(state.dialogReadyCount, before + 1) << c.command;
        EXPECT_TRUE(MenuItemEnabled(kRunMacroItem)) << c.command;
        EXPECT_EQ(commandRunning, 0) << c.command;
        EXPECT_TRUE(pendingCommand.empty()) << c.command;
        std::vector<std::string> expected{">> '" + c.command + "'"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(diag_.Lines(), expected) << c.command;
    }
    EXPECT_EQ(displaySettings.TEST, 1) << "the command ran";
}

TEST_F(CommandThreadTest, LongCommandIsCutToTheBuffer) {
    SetPendingCommand("MESSAGE " + std::string(300, 'm'));
    EXPECT_EQ(pendingCommand.size(), kMaxCommandLength);
}

TEST_F(CommandThreadTest, EmptyCommandStillReadiesTheDialog) {
    int32_t before = CommandWindowSnapshot().dialogReadyCount;
    SetPendingCommand("");
    WsPostMessage(UM_RUNCOMMAND, 0, 0);
    WsPostMessage(WM_QUIT, 0, 0);
    WsRunLoop(TestWindowProc);
    EXPECT_EQ(CommandWindowSnapshot().dialogReadyCount, before + 1);
    EXPECT_EQ(commandRunning, 0);
    // The thread still takes the next command.
    HandOver("test");
    EXPECT_EQ(displaySettings.TEST, 1);
}

TEST_F(CommandThreadTest, HaltWithoutACommandChangesNothing) {
    WsPostMessage(UM_HALT, 0, 0);
    WsPostMessage(WM_QUIT, 0, 0);
    WsRunLoop(TestWindowProc);
    EXPECT_EQ(haltRequested, 0);
    for (auto &level : haltLevels)
        EXPECT_EQ(level, 0);
}

TEST_F(CommandThreadTest, HaltEndsARunningWaitAndASecondHandOverIsRefused) {
    bool checkedWhileRunning = false;
    bool haltSeen = false;
    HandOver("WAIT 1:00:00", [&](uint32_t msg, intptr_t) {
        if (msg == UM_RUNCOMMAND && !checkedWhileRunning) {
            checkedWhileRunning = true;
            EXPECT_EQ(commandRunning, 1);
            EXPECT_FALSE(MenuItemEnabled(kRunMacroItem));
            // A second hand-over while the WAIT runs must return at once (it
            // would otherwise block this loop until the WAIT ends).
            SetPendingCommand("test");
            WsPostMessage(UM_RUNCOMMAND, 0, 0);
            WsPostMessage(UM_HALT, 0, 0);
        }
        if (msg == UM_HALT) {
            haltSeen = true;
            EXPECT_EQ(haltRequested, 1);
            for (auto &level : haltLevels)
                EXPECT_EQ(level, 1);
        }
        return msg == UM_COMMANDDONE;
    });
    EXPECT_TRUE(checkedWhileRunning);
    EXPECT_TRUE(haltSeen);
    EXPECT_EQ(CommandWindowSnapshot().lastResult, 0);
    EXPECT_EQ(displaySettings.TEST, 0) << "the refused command never ran";
    EXPECT_EQ(haltRequested, 0) << "completion clears the halt";
    for (auto &level : haltLevels)
        EXPECT_EQ(level, 0);
    EXPECT_EQ(commandRunning, 0);
}

TEST_F(CommandThreadTest, StartupCommandRedrawsUnlessItsResultIsNegative) {
    displaySettings.DIAG = 1;
    struct Case {
        const char *command;
        bool redraw;
    } cases[] = {{"test", true}, {"REDRAW now", true}, {"FOO", false}};
    for (const Case &c : cases) {
        redrawPending = 0;
        startupCommand = 1;
        HandOver(c.command);
        EXPECT_EQ(startupCommand, 0) << c.command;
        EXPECT_EQ(redrawPending != 0, c.redraw) << c.command;
        std::vector<std::string> lines = diag_.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Startup macro command done"), lines.end())
            << c.command;
    }
}

// The real drawing thread on a small client, with the start-up defaults. It
// is started once for the whole program (an ended drawing thread cannot be
// started again) and ended by the environment below.
std::thread drawingThread;

void StartDrawing() {
    AssignStartupDefaults(displaySettings);
    displaySettings.ERRORBOX = 0;
    displaySettings.SUNLIGHT = 0;
    displaySettings.IDLEDRAW = 0;
    HeadlessSetClientSize(121, 101);
    displaySettings.clientWidth = 121;
    displaySettings.clientHeight = 101;
    if (drawingThread.joinable()) return;
    ReleaseSurfaces();
    ResetEvent(drawReady);
    ResetEvent(drawGo);
    drawingThread = std::thread(DrawingThread);
    WaitEvent(drawReady);
    PostEvent(drawGo);
}

class DrawingEnvironment : public ::testing::Environment {
  public:
    void TearDown() override {
        if (!drawingThread.joinable()) return;
        EndDrawingThread();
        drawingThread.join();
        drawInterrupt = 0;
        ReleaseSurfaces();
    }
};
::testing::Environment *const drawingEnvironment =
    ::testing::AddGlobalTestEnvironment(new DrawingEnvironment);

TEST_F(CommandThreadTest, WaitRedrawWaitsForARealDrawingCycle) {
    StartDrawing();

    int cycles = 0;
    int cyclesAtDone = -1;
    HandOver("WAIT REDRAW", [&](uint32_t msg, intptr_t) {
        if (msg == UM_DRAWDONE) cycles++;
        if (msg == UM_COMMANDDONE) cyclesAtDone = cycles;
        return msg == UM_COMMANDDONE;
    });
    EXPECT_EQ(CommandWindowSnapshot().lastResult, 0);
    EXPECT_GE(cyclesAtDone, 1) << "WAIT REDRAW ended before a cycle completed";
    EXPECT_EQ(redrawPending, 0);
}

// The window thread runs commands directly while the command thread runs
// handed-over ones and the drawing thread walks the lists they change (for
// ThreadSanitizer and AddressSanitizer).
TEST_F(CommandThreadTest, WindowAndCommandThreadsRunCommandsWhileCyclesRun) {
    StartDrawing();
    // Every command succeeds; were one to fail, its box goes to standard
    // error. (Diagnostic lines would open the test's message queue while the
    // text pass opens font files: ThreadSanitizer does not see message-queue
    // descriptors opened and closed, and takes the reuse of their numbers for
    // a race.)
    displaySettings.ERRORBOX = 1;
    const char *const handedOver[] = {
        "GMOVE 0 0",         "GLINE 10 10", "MARK 20 20 LABEL x", "REDRAW", "GLINE 20 30",
        "MARK 20 20 DELETE", "GERASE",      "WAIT REDRAW",
    };
    const char *const direct[] = {
        "GMOVE -10 -10 TRACK", "GLINE 0 40 TRACK",    "MARK -20 -20", "REDRAW ALL",
        "GERASE TRACK",        "MARK -20 -20 DELETE", "WAIT",         "TEST",
    };
    constexpr int kRounds = 48;
    int done = 0;
    std::vector<int32_t> results;
    HandOver(handedOver[0], [&](uint32_t msg, intptr_t p1) {
        if (msg == UM_RUNCOMMAND) RunCommand(direct[done % 8]); // overlaps the handed-over one
        if (msg != UM_COMMANDDONE) return false;
        results.push_back(static_cast<int32_t>(p1));
        if (++done == kRounds) return true;
        SetPendingCommand(handedOver[done % 8]);
        WsPostMessage(UM_RUNCOMMAND, 0, 0);
        return false;
    });
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kRounds));
    for (int i = 0; i < kRounds; i++)
        EXPECT_EQ(results[i], 0) << handedOver[i % 8];
    RunCommand("GERASE");
    RunCommand("GERASE TRACK");
}

} // namespace
