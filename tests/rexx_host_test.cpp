// The REXX macro host end to end: real macro files from tests/macros run by
// Regina through RunMacro and the MACRO command, with their commands coming
// back through the "TERROVA" environment, SAY lines through the diagnostic
// queue, and halting from another thread.
#include "macros/rexx_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "macros/command_thread.h"
#include "model/display_settings.h"
#include "platform/headless_window.h"
#include "platform/png_file.h"
#include "platform/sync.h"
#include "platform/window_system.h"
#include "runtime/messages.h"
#include "runtime/threads.h"
#include "support/diag_capture.h"
#include "support/recording_window.h"
#include "support/render_process.h"
#include "ui/client_window.h"

namespace {

const std::string kMacros = std::string(TERROVA_SOURCE_DIR) + "/tests/macros/";

// Runs `work` on a thread of its own and gives its result through a future
// that never blocks when dropped: a macro that is not halted (the fault a
// test looks for) must fail the test, not hang the program.
std::future<int32_t> RunOnThread(std::function<int32_t()> work) {
    std::promise<int32_t> promise;
    std::future<int32_t> future = promise.get_future();
    std::thread([promise = std::move(promise), work = std::move(work)]() mutable {
        promise.set_value(work());
    }).detach();
    return future;
}

class RexxHost : public ::testing::Test {
  protected:
    void SetUp() override {
        WsSetImplementation(RecordingWindowSystem());
        ForgetRecorded();
        ClearHaltFlags();
        InstallMacroHost();
        displaySettings.ERRORBOX = 1;
        displaySettings.DIAG = 0;
        ASSERT_TRUE(diag_.ok()) << std::strerror(errno);
    }
    void TearDown() override {
        ClearHaltFlags();
        displaySettings.DIAG = 0;
        WsSetImplementation(nullptr);
    }
    // The diagnostic lines written so far.
    std::vector<std::string> Lines() { return diag_.Lines(50); }
    // Reads diagnostic lines until one holds `text` (true) or `seconds` pass
    // (false); every line read is added to `seen`.
    bool WaitForLine(const std::string &text, int seconds, std::vector<std::string> &seen) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        DiagElement e;
        while (std::chrono::steady_clock::now() < end) {
            if (diag_.Receive(e, 50) != 1) continue;
            std::string line(e.text, e.length);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\0'))
                line.pop_back();
            seen.push_back(line);
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // The texts of the message boxes shown.
    static std::vector<std::string> Boxes() { return RecordedBoxTexts(); }
    // The posts of `msg`.
    static std::vector<uint32_t> Posted(uint32_t msg) {
        std::vector<uint32_t> out;
        for (uint32_t m : RecordedMessages())
            if (m == msg) out.push_back(m);
        return out;
    }
    DiagCapture diag_{"rexx"};
};

TEST_F(RexxHost, ResultsOfMacros) {
    displaySettings.SUNLIGHT = 1;
    displaySettings.gridLat15 = 1;
    displaySettings.gridLat30 = 0;
    struct Case {
        const char *command;
        int32_t result;
        std::vector<std::string> boxes;
    } cases[] = {
        {"return5", 5, {}},
        {"noreturn", 0, {}},
        // EXTRACT sets SUNLIGHT and GRIDLAT in the macro.
        {"extract", 7, {}},
        // SET DIAG YES gives 3 as the macro's RC (its message as usual),
        // SET DIAG OFF gives 0.
        {"command_rc", 30, {"'yes' should be ON, OFF, or INVERT for SET DIAG"}},
        // Ten levels run; the eleventh MACRO returns -2 to the tenth.
        {"recurse", 10, {}},
        {"missing", 3, {"Could not find the macro file '" + kMacros + "missing.trv'\n"}},
        {"syntax.trv 1 2",
         6,
         {"Sorry, REXX error 6 running macro '" + kMacros + "syntax.trv' with arguments '1 2'"}},
    };
    std::size_t starts = 0, ends = 0;
    for (const Case &c : cases) {
        ForgetRecorded();
        EXPECT_EQ(RunCommand("macro " + kMacros + c.command), c.result) << c.command;
        EXPECT_EQ(Boxes(), c.boxes) << c.command;
        EXPECT_EQ(MacroDepth(), 0);
        starts += Posted(UM_MACROSTART).size();
        ends += Posted(UM_MACROEND).size();
    }
    // Every outermost macro was announced and ended once.
    EXPECT_EQ(starts, std::size(cases));
    EXPECT_EQ(ends, std::size(cases));
}

// An error deep in calls is reported as any other: REXX's traceback of it,
// indented by the depth past 200 characters, is written cut (refusing it made
// REXX report the error again without end, until the stack overflowed). Run
// on a thread of its own: its many trace lines overflow the test's queue,
// and a line the queue refused stays with the writing thread.
TEST_F(RexxHost, ErrorDeepInCallsIsReported) {
    auto run = RunOnThread([] { return RunCommand("macro " + kMacros + "deep_error"); });
    ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(run.get(), 41);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Sorry, REXX error 41 running macro '" + kMacros +
                                                "deep_error.trv' with arguments ''"});
    // The traceback overflows the queue; the count of lines lost is the
    // process's. Hand it over here, to this test's queue, so that no later
    // test finds it in its own.
    diag_.Lines(50);
    DiagPrint("traceback done\n");
    diag_.Lines(50);
}

TEST_F(RexxHost, ClientWindowKeepsMacroRunningState) {
    const int32_t starts = CommandWindowSnapshot().macroStartCount;
    ClientWindowProc(UM_MACROSTART, 0, 0);
    EXPECT_TRUE(CommandWindowSnapshot().macroRunning);
    EXPECT_EQ(CommandWindowSnapshot().macroStartCount, starts + 1);
    ClientWindowProc(UM_MACROEND, 0, 0);
    EXPECT_FALSE(CommandWindowSnapshot().macroRunning);
}

// A file name of more than 50 characters is taken whole: cut at 50, it
// named another file (here a decoy that exists) with the rest as arguments.
TEST_F(RexxHost, LongMacroNameIsTakenWhole) {
    const std::string dir = testing::TempDir() + "terrova-long-" + std::to_string(getpid()) + "/";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << std::strerror(errno);
    ASSERT_LT(dir.size(), 40u);
    const std::string stem = dir + std::string(50 - dir.size(), 'b');
    const std::string decoy = stem + ".trv";
    const std::string real = stem + "_real.trv";
    for (const auto &[file, value] : {std::pair{decoy, 1}, std::pair{real, 2}}) {
        FILE *f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "return %d || arg(1)\n", value);
        std::fclose(f);
    }
    EXPECT_EQ(RunCommand("macro " + real), 2);
    EXPECT_EQ(RunCommand("macro " + real + " 5"), 25);
    // A long name that does not exist is reported whole.
    const std::string missing = stem + "_missing";
    EXPECT_EQ(RunCommand("macro " + missing + " a"), 3);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Could not find the macro file '" + missing + ".trv'\n"});
    std::remove(decoy.c_str());
    std::remove(real.c_str());
    rmdir(dir.c_str());
}

TEST_F(RexxHost, NameWithoutDirectoryIsFoundInCurrentDirectory) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(kMacros.c_str()), 0);
    EXPECT_EQ(RunCommand("macro return5"), 5);
    EXPECT_EQ(RunMacro("return5.trv", ""), 5);
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(RexxHost, SayLinesReachDiagnosticOutput) {
    EXPECT_EQ(RunMacro(kMacros + "say.trv", "the test"), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"hello from the test", "second line"}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RexxHost, OverLongSayLineRaisesAnError) {
    std::string path = kMacros + "say.trv";
    // A SAY of 206 characters is refused by the exit: the macro fails with
    // a REXX error and the line is not written.
    const int32_t result = RunMacro(path, std::string(195, 'x'));
    EXPECT_GT(result, 4);
    for (const std::string &line : Lines())
        EXPECT_EQ(line.find("hello from xxx"), std::string::npos) << line;
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Sorry, REXX error ", 0), 0u) << Boxes()[0];
}

// An over-long command is refused as a failure without being run: the macro
// sees RC -2 (not the bytes REXX's result buffer held) and goes on.
TEST_F(RexxHost, OverLongCommandIsRefusedUnrun) {
    displaySettings.TITLE.Set("Before");
    EXPECT_EQ(RunMacro(kMacros + "long_command.trv", ""), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "Command string too long to handle");
    // (REXX traces the failed command between the two.)
    EXPECT_EQ(lines.back(), "rc -2");
    EXPECT_EQ(displaySettings.TITLE.Get(), "Before");
    EXPECT_TRUE(Boxes().empty());
}

// The number a macro returns keeps its value beyond 16 bits: a value outside
// 0..255 never becomes 0 (65536 did, passing for success). Numbers beyond
// 32 bits are held at the nearest 32-bit limit; a string that is no number
// gives 0, as before.
TEST_F(RexxHost, ReturnedNumbersAreNotCutToSixteenBits) {
    struct Case {
        const char *returned;
        int32_t result;
    } cases[] = {
        {"7", 7},
        {"65536", 65536},
        {"70000", 70000},
        {"-70000", -70000},
        {"-1", -1},
        {"4294967296", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"abc", 0},
        {"12.9", 12},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunCommand("macro " + kMacros + "return_arg.trv " + c.returned), c.result)
            << c.returned;
    EXPECT_TRUE(Boxes().empty());
}

// Only a regular file runs: a directory, a FIFO (which blocked the thread
// for good) and a device (an endless one here) are reported as not found,
// at once.
TEST_F(RexxHost, OnlyRegularFilesRun) {
    const std::string dir =
        testing::TempDir() + "terrova-special-" + std::to_string(getpid()) + ".trv";
    const std::string fifo =
        testing::TempDir() + "terrova-fifo-" + std::to_string(getpid()) + ".trv";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << std::strerror(errno);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    for (const std::string &file : {dir, fifo, std::string("/dev/zero")}) {
        ForgetRecorded();
        auto run = RunOnThread([file] { return RunMacro(file, ""); });
        const bool ended = run.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(ended) << file;
        if (!ended) {
            // Pair the blocked reader with a writer so that the test can go on.
            const int writer = open(file.c_str(), O_WRONLY);
            if (writer >= 0) close(writer);
        }
        EXPECT_EQ(run.get(), 3) << file;
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{"Could not find the macro file '" + file + "'\n"})
            << file;
    }
    std::remove(fifo.c_str());
    rmdir(dir.c_str());
}

// A nested MACRO ends with RexxStart, which closes every stream of the
// thread: the caller's next LINEIN reads the first line again. Regina's
// interface gives no way to keep them; this pins the behaviour so that a
// change is noticed (README.md and rexx_host.h state the limit).
TEST_F(RexxHost, NestedMacroStartsTheCallersStreamsAgain) {
    const std::string file = testing::TempDir() + "terrova-lines-" + std::to_string(getpid());
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("one\ntwo\nthree\n", f);
    std::fclose(f);
    EXPECT_EQ(RunMacro(kMacros + "read_lines.trv", file + " " + kMacros + "return5"), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"first one", "second one"}));
    std::remove(file.c_str());
}

// Regina installs handlers of its own for SIGINT, SIGTERM and SIGHUP when it
// starts on a thread; they fail on a thread without interpreter state. The
// host keeps the process's handling as it was.
TEST_F(RexxHost, PreparingAThreadKeepsTheProcessSignalHandling) {
    static void (*const mine)(int) = [](int) {};
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, mine);
    std::thread([] { PrepareMacroThread(); }).join();
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now;
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, mine) << sig;
        std::signal(sig, SIG_DFL);
    }
}

// Runs `command` on a thread of its own and halts it from this thread once
// the macro is waiting; returns the result and the time the halt took.
int32_t RunAndHalt(const std::string &command, std::chrono::milliseconds &took) {
    std::atomic<int32_t> result{-100};
    std::thread worker([&] { result = RunCommand(command); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    SetHaltFlags();
    worker.join();
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
    return result;
}

TEST_F(RexxHost, HaltEndsWaitingMacroOnce) {
    std::chrono::milliseconds took{};
    EXPECT_EQ(RunAndHalt("macro " + kMacros + "wait_long", took), 4);
    EXPECT_LT(took.count(), 4000);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Macro '" + kMacros + "wait_long.trv' halted\n"});
    // The macro said its first line, then REXX traced the halt; it never
    // went on after the WAIT.
    std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "waiting");
    for (const std::string &line : lines)
        EXPECT_EQ(line.find("after"), std::string::npos) << line;
    EXPECT_EQ(MacroDepth(), 0);
}

TEST_F(RexxHost, HaltEndsEveryNestedLevel) {
    // With DIAG on there are more lines than the queue holds: read them
    // while the macros run.
    displaySettings.DIAG = 1;
    std::atomic<bool> done{false};
    std::string echo;
    std::thread reader([&] {
        DiagElement e;
        for (;;) {
            const bool finished = done; // read before a last empty receive
            if (diag_.Receive(e, 20) == 1)
                echo += std::string(e.text, e.length) + "\n";
            else if (finished)
                break;
        }
    });
    std::chrono::milliseconds took{};
    const int32_t result =
        RunAndHalt("macro " + kMacros + "nested_wait.trv " + kMacros + "wait_long", took);
    displaySettings.DIAG = 0;
    done = true;
    reader.join();
    echo.erase(std::remove(echo.begin(), echo.end(), '\0'), echo.end());
    EXPECT_EQ(result, 4);
    EXPECT_LT(took.count(), 4000);
    // Only the outermost macro's halt is reported; neither macro goes on.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Macro '" + kMacros + "nested_wait.trv' halted\n"});
    EXPECT_NE(echo.find("waiting"), std::string::npos) << echo;
    EXPECT_EQ(echo.find("after"), std::string::npos) << echo;
    EXPECT_EQ(echo.find("outer end"), std::string::npos) << echo;
    // The inner level (1) is halted and cleared first, then the outer (0),
    // each once.
    std::vector<std::string> haltLines;
    std::size_t at = 0;
    while ((at = echo.find("Halt at level ", at)) != std::string::npos) {
        const std::size_t start =
            echo.rfind('\n', at) == std::string::npos ? 0 : echo.rfind('\n', at) + 1;
        const std::size_t end = echo.find('\n', at);
        haltLines.push_back(echo.substr(start, end - start));
        at = end;
    }
    EXPECT_EQ(haltLines,
              (std::vector<std::string>{"Raising Halt at level 1", "Clearing Halt at level 1",
                                        "Raising Halt at level 0", "Clearing Halt at level 0"}))
        << echo;
    EXPECT_EQ(MacroDepth(), 0);
}

// A macro halted in its last command: the halt does not reach the next macro
// on the same thread (Regina keeps a halt raised after the last clause for
// the thread's next program).
TEST_F(RexxHost, HaltDoesNotLingerIntoTheNextMacro) {
    std::atomic<int32_t> halted{-100};
    std::atomic<int32_t> next{-100};
    displaySettings.DIAG = 1;
    std::thread worker([&] {
        halted = RunCommand("macro " + kMacros + "wait_last");
        ClearHaltFlags(); // as the next hand-over does
        next = RunMacro(kMacros + "return5.trv", "");
    });
    std::vector<std::string> seen;
    EXPECT_TRUE(WaitForLine("Absolute time now", 5, seen));
    SetHaltFlags();
    worker.join();
    displaySettings.DIAG = 0;
    EXPECT_TRUE(halted == 0 || halted == 4) << halted;
    EXPECT_EQ(next, 5);
}

// A loop in pure REXX sends no command, yet a halt ends it.
TEST_F(RexxHost, HaltEndsALoopInPureRexx) {
    auto run = RunOnThread([] { return RunCommand("macro " + kMacros + "loop"); });
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine("looping", 5, seen));
    SetHaltFlags();
    const bool ended = run.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    ASSERT_TRUE(ended) << "the loop was not halted";
    EXPECT_EQ(run.get(), 4);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Macro '" + kMacros + "loop.trv' halted\n"});
    EXPECT_EQ(MacroDepth(), 0);
}

// The loop in an inner macro is halted, then its caller at its next clause;
// only the outermost halt is reported.
TEST_F(RexxHost, HaltEndsALoopInANestedMacroAndItsCaller) {
    auto run = RunOnThread(
        [] { return RunCommand("macro " + kMacros + "nested_wait.trv " + kMacros + "loop"); });
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine("looping", 5, seen));
    SetHaltFlags();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "the loop was not halted";
    EXPECT_EQ(run.get(), 4);
    for (const std::string &line : Lines())
        EXPECT_EQ(line.find("outer"), std::string::npos) << line;
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Macro '" + kMacros + "nested_wait.trv' halted\n"});
    EXPECT_EQ(MacroDepth(), 0);
}

// A WAIT wakes on the halt itself, not at its next poll (a timed WAIT first
// polls after 1033 ms).
TEST_F(RexxHost, HaltEndsAWaitBeforeItsFirstPoll) {
    displaySettings.DIAG = 1;
    auto run = RunOnThread([] { return RunCommand("WAIT 1:00:00"); });
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine("Absolute time now", 5, seen));
    const auto start = std::chrono::steady_clock::now();
    SetHaltFlags();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto took = std::chrono::steady_clock::now() - start;
    displaySettings.DIAG = 0;
    EXPECT_EQ(run.get(), 0);
    EXPECT_LT(took, std::chrono::milliseconds(1000));
}

// The real command thread on the window system `ops`, with the macro host
// installed, no halt pending and ERRORBOX as `errorBox`; returns once the
// thread waits for commands.
std::thread StartRealCommandThread(const WindowSystemOps *ops, bool errorBox) {
    WsSetImplementation(ops);
    HeadlessReset();
    InstallMacroHost();
    displaySettings.ERRORBOX = errorBox ? 1 : 0;
    displaySettings.DIAG = 0;
    ClearHaltFlags();
    commandRunning = 0;
    ResetEvent(commandTaken);
    ResetEvent(commandReady);
    std::thread thread(CommandThread);
    WaitEvent(commandTaken);
    return thread;
}

// Ends the thread StartRealCommandThread started and puts back the defaults.
void StopRealCommandThread(std::thread &thread) {
    EndCommandThread();
    thread.join();
    HeadlessReset();
    displaySettings.ERRORBOX = 1;
    WsSetImplementation(nullptr);
}

// The whole path: the macro handed over to the command thread as a typed
// command, halted from the window with UM_HALT once UM_MACROSTART arrives.
intptr_t HaltingWindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    const intptr_t result = ClientWindowProc(msg, p1, p2);
    if (msg == UM_MACROSTART) WsPostMessage(UM_HALT, 0, 0);
    if (msg == UM_COMMANDDONE) WsPostMessage(WM_QUIT, 0, 0);
    return result;
}

TEST(MacroOnCommandThread, HaltFromTheWindowEndsTheMacro) {
    std::thread thread = StartRealCommandThread(HeadlessWindowSystem(), false);
    const int32_t starts = CommandWindowSnapshot().macroStartCount;
    SetPendingCommand("macro " + kMacros + "wait_long");
    WsPostMessage(UM_RUNCOMMAND, 0, 0);
    WsRunLoop(HaltingWindowProc);
    // UM_MACROEND is posted before UM_COMMANDDONE and handled first.
    EXPECT_EQ(CommandWindowSnapshot().lastResult, 4);
    EXPECT_EQ(CommandWindowSnapshot().macroStartCount, starts + 1);
    EXPECT_FALSE(CommandWindowSnapshot().macroRunning);
    EXPECT_EQ(haltRequested, 0);
    EXPECT_EQ(commandRunning, 0);
    StopRealCommandThread(thread);
}

// A macro that recurses without end is ended by the stack guard with REXX
// error 11 on the real command thread (it overflowed the thread's stack and
// killed the program); the thread goes on taking macros, and the guard holds
// again for the next runaway one.
intptr_t QuitOnDoneWindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    const intptr_t result = ClientWindowProc(msg, p1, p2);
    if (msg == UM_COMMANDDONE) WsPostMessage(WM_QUIT, 0, 0);
    return result;
}

TEST(MacroOnCommandThread, RunawayRecursionEndsWithAnError) {
    std::thread thread = StartRealCommandThread(BoxRecordingWindowSystem(), true);
    const std::string deep = kMacros + "recurse_deep.trv";
    const std::string report = "Sorry, REXX error 11 running macro '" + deep + "' with arguments '";
    struct Case {
        std::string command;
        int32_t result;
        std::vector<std::string> boxes;
    } cases[] = {
        {"macro " + deep, kStackFullError, {report + "'"}},
        {"macro " + kMacros + "return5", 5, {}},
        // One level down: the caller goes on and sees RC 11.
        {"macro " + kMacros + "nested_rc.trv " + deep, 100 + kStackFullError, {report + "'"}},
        {"macro " + deep + " again", kStackFullError, {report + "again'"}},
    };
    for (const Case &c : cases) {
        ForgetRecorded();
        SetPendingCommand(c.command);
        WsPostMessage(UM_RUNCOMMAND, 0, 0);
        WsRunLoop(QuitOnDoneWindowProc);
        EXPECT_EQ(CommandWindowSnapshot().lastResult, c.result) << c.command;
        EXPECT_EQ(RecordedBoxTexts(), c.boxes) << c.command;
    }
    StopRealCommandThread(thread);
}

// terrova-render -m: the macro runs after the commands, its marks are in
// the picture, its SAY lines reach standard error with --diag, and a
// non-zero result makes the exit status 1.
TEST(RenderMacro, MacroDrawsIntoThePicture) {
    const std::string plain = testing::TempDir() + "terrova-m-plain.png";
    const std::string drawn = testing::TempDir() + "terrova-m-drawn.png";
    const std::string common = " -s 201x201 --timezone \"0 +0:00 UTC\" --settings "
                               "\"0 0 +0 10111 001001110 0000 300 GRAY DARKRED 0 GREEN BLUE\"";
    RendererRun run = RunRenderer("-o " + plain + common);
    ASSERT_EQ(run.status, 0) << run.output;
    run = RunRenderer("-o " + drawn + common + " --diag -m \"" + kMacros + "draw_line 20\"");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("drew at 20"), std::string::npos) << run.output;
    PngPicture p, q;
    std::string error;
    ASSERT_EQ(ReadPalettePng(plain, p, error), 0) << error;
    ASSERT_EQ(ReadPalettePng(drawn, q, error), 0) << error;
    ASSERT_EQ(p.indexes.size(), q.indexes.size());
    int changed = 0;
    for (std::size_t i = 0; i < p.indexes.size(); i++)
        if (p.palette[p.indexes[i]].r != q.palette[q.indexes[i]].r ||
            p.palette[p.indexes[i]].g != q.palette[q.indexes[i]].g ||
            p.palette[p.indexes[i]].b != q.palette[q.indexes[i]].b)
            changed++;
    EXPECT_GT(changed, 20) << "the macro's line is in the picture";

    run = RunRenderer("-o " + drawn + common + " -m \"" + kMacros + "return5\"");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("command 'macro " + kMacros + "return5' returned 5"),
              std::string::npos)
        << run.output;

    // A runaway recursion ends with REXX error 11; the program lives on.
    run = RunRenderer("-o " + drawn + common + " -m \"" + kMacros + "recurse_deep\"");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("command 'macro " + kMacros + "recurse_deep' returned 11"),
              std::string::npos)
        << run.output;
    std::remove(plain.c_str());
    std::remove(drawn.c_str());
}

} // namespace
