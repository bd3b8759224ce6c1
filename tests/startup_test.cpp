// The start-up module with the real drawing and command threads on the
// headless window system: the command-line words and their trace lines, the
// client set-up in its order, the start-up macro's hand-over, and a shutdown
// that halts a running macro and joins both threads. Also the command-file
// reader on real files and pipes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "macros/command_thread.h"
#include "macros/rexx_host.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "platform/headless_window.h"
#include "runtime/messages.h"
#include "runtime/threads.h"
#include "startup/command_lines.h"
#include "startup/startup.h"
#include "ui/client_window.h"

namespace {

// Reads `words` as the command line and returns the trace lines they wrote.
std::string ReadWords(const std::vector<const char *> &words, StartupSwitches &switches) {
    // Echo sends diagnostic lines to stderr, where CaptureStderr collects them. Echo is switched
    // off again so that later tests print nothing.
    SetDiagEcho(true);
    testing::internal::CaptureStderr();
    ReadCommandWords(words, switches);
    std::string trace = testing::internal::GetCapturedStderr();
    SetDiagEcho(false);
    return trace;
}

std::string WithoutLineEnds(std::string text) {
    std::erase(text, '\n');
    return text;
}

// A name without an extension gets ".trv". A name of 190 characters still runs, but one of 191 or
// a name with a blank is refused. The word after a macro word is its name even when it is DIAG.
// "name" keeps SETNAME to 33 characters, which is "Terrova." plus 25 letters.
TEST(Startup, CommandWordsAndTheirTraceLines) {
    const std::string name190(190, 'm'), name191(191, 'm');
    const std::string name40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    struct Case {
        std::vector<const char *> words;
        std::string trace;
        std::string pending; // pendingCommand afterwards
        bool startupMacro, desktop, fullScreen;
        std::string setName;
    } cases[] = {
        {{"macro", "tour"},
         "Terrova: 'macro' requested -- file 'tour.trv'\n",
         "macro tour.trv",
         true,
         false,
         false,
         "Terrova"},
        {{"MACRO", "my.rex"},
         "Terrova: 'MACRO' requested -- file 'my.rex'\n",
         "macro my.rex",
         true,
         false,
         false,
         "Terrova"},
        {{"Macro"},
         "Terrova: 'Macro' requested -- without name\n",
         "",
         false,
         false,
         false,
         "Terrova"},
        {{"MACRO", name190.c_str()},
         "Terrova: 'MACRO' requested -- file '" + name190 + ".trv'\n",
         "macro " + name190 + ".trv",
         true,
         false,
         false,
         "Terrova"},
        {{"MACRO", "my macro.trv"},
         "Terrova: 'MACRO' requested -- name holds a blank: not run\n",
         "",
         false,
         false,
         false,
         "Terrova"},
        {{"MACRO", name191.c_str(), "DIAGMSG"},
         "Terrova: 'MACRO' requested -- name longer than 190 characters: not run\n"
         "Terrova: 'DIAGMSG' requested\n",
         "",
         false,
         false,
         false,
         "Terrova"},
        {{"name", name40.c_str()},
         "Terrova: 'name' requested -- as 'Terrova.abcdefghijklmnopqrstuvwxy'\n",
         "",
         false,
         false,
         false,
         "Terrova.abcdefghijklmnopqrstuvwxy"},
        {{"NAME"},
         "Terrova: 'NAME' requested -- without name\n",
         "",
         false,
         false,
         false,
         "Terrova"},
        {{"desktop", "FullScreen", "bogus", "macro", "DIAG"},
         "Terrova: 'desktop' requested\nTerrova: 'FullScreen' requested\n"
         "Terrova: 'bogus' requested -- ignored\nTerrova: 'macro' requested -- file 'DIAG.trv'\n",
         "macro DIAG.trv",
         true,
         true,
         true,
         "Terrova"},
    };
    // pendingCommand and displaySettings are shared across cases. Each case clears them, and
    // SetProgramStart puts SETNAME back to "Terrova".
    for (const Case &c : cases) {
        pendingCommand.clear();
        SetProgramStart();
        StartupSwitches switches;
        // Diagnostic lines are cut at the viewer's width: compare the text.
        EXPECT_EQ(WithoutLineEnds(ReadWords(c.words, switches)), WithoutLineEnds(c.trace));
        EXPECT_EQ(pendingCommand, c.pending) << c.trace;
        EXPECT_EQ(switches.startupMacro, c.startupMacro) << c.trace;
        EXPECT_EQ(switches.desktopAtStart, c.desktop) << c.trace;
        EXPECT_EQ(switches.fullScreenAtStart, c.fullScreen) << c.trace;
        EXPECT_EQ(displaySettings.SETNAME.Get(), c.setName) << c.trace;
    }
    // The diagnostic switches.
    displaySettings.DIAG = displaySettings.DIAGMSG = displaySettings.TEST = 0;
    StartupSwitches switches;
    ReadWords({"diag", "DiagMsg", "TEST"}, switches);
    EXPECT_EQ(displaySettings.DIAG, 1);
    EXPECT_EQ(displaySettings.DIAGMSG, 1);
    EXPECT_EQ(displaySettings.TEST, 1);
    displaySettings.DIAG = displaySettings.DIAGMSG = displaySettings.TEST = 0;
}

// The headless window system is installed and reset before the worker threads start. TearDown
// gives them up to 60 seconds to stop.
class StartupThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessReset();
        ResetMenuModel();
        pendingCommand.clear();
        SetProgramStart();
        ASSERT_EQ(StartWorkerThreads(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(StopWorkerThreads(60000), 0) << "both threads joined";
        HeadlessReset();
    }
};

// The client set-up: defaults recorded before the saved string is applied,
// the string in force recorded after it, and the menu synchronisation that
// follows turning a stored REFRESH of 0 into 1; full screen at start takes
// the screen's size before the drawing thread is let go.
TEST_F(StartupThreads, ClientSetUpInItsOrder) {
    TimeZoneValue zone{3600, 3600, "cest"};
    std::vector<SettingsWord> ignored;
    ClientStart start;
    start.clientWidth = 300;
    start.clientHeight = 200;
    start.screenWidth = 1024;
    start.screenHeight = 768;
    start.timeZone = &zone;
    // The first word, 10, arrives as VIEWLAT 10000. The seventh word is REFRESH: 300 by default
    // and 0 here. "extra" is word 13, counted from 1, and it is the one word reported as ignored.
    start.savedSettings = "10 20 +0 10111 001001110 0000 0 WHITE DARKRED 0 GREEN BLUE extra";
    start.ignoredWords = &ignored;
    StartupSwitches switches;
    switches.fullScreenAtStart = true;
    switches.desktopAtStart = true;
    // SetUpClient is what posts drawGo, which lets the drawing thread go.
    EXPECT_FALSE(EventIsPosted(drawGo));
    StartupSettings recorded = SetUpClient(start, switches);
    EXPECT_EQ(recorded.defaultSettings,
              "0 0 +0 10111 001001110 0000 300 GRAY DARKRED 0 GREEN BLUE");
    // The recorded string keeps REFRESH as 0 because it is recorded before the menu
    // synchronisation raises it to 1. The ignored "extra" is left out.
    EXPECT_EQ(recorded.savedSettings, "10 20 +0 11111 001001110 0000 0 WHITE DARKRED 0 GREEN BLUE");
    EXPECT_EQ(displaySettings.REFRESH, 1) << "the menu synchronisation's 1";
    EXPECT_EQ(displaySettings.VIEWLAT, 10000);
    EXPECT_EQ(displaySettings.DESKTOP, 1);
    EXPECT_EQ(displaySettings.clientWidth, 1024);
    EXPECT_EQ(displaySettings.clientHeight, 768);
    EXPECT_EQ(displaySettings.GMTOFFSET, 3600);
    // The zone's "cest" is stored upper-cased.
    EXPECT_EQ(displaySettings.ZONEABBREV.Get(), "CEST");
    EXPECT_TRUE(EventIsPosted(drawGo));
    ASSERT_EQ(ignored.size(), 1u);
    EXPECT_EQ(ignored[0].position, 13u);
    EXPECT_EQ(ignored[0].text, "extra");
    EXPECT_EQ(RunStartupCommands(), 0);
    EXPECT_EQ(HeadlessTitle(), "Terrova");
}

// The start-up macro from the command line is handed over with the
// start-up mark set and "Run macro..." disabled.
TEST_F(StartupThreads, StartupMacroIsHandedOver) {
    // No macro word has been read yet, so there is nothing to start. The file "nowhere" is never
    // opened here; only the hand-over is checked.
    StartupSwitches switches;
    EXPECT_FALSE(StartStartupMacro(switches)) << "no macro asked for";
    ReadCommandWords(std::vector<const char *>{"MACRO", "nowhere"}, switches);
    ASSERT_TRUE(StartStartupMacro(switches));
    EXPECT_EQ(startupCommand, 1);
    EXPECT_FALSE(MenuItemEnabled(kRunMacroItem));
    // StartStartupMacro queued UM_RUNCOMMAND before this WM_QUIT. The loop therefore hands only
    // that message to the handler, then ends.
    WsPostMessage(WM_QUIT, 0, 0);
    // The lambda captures nothing, so it records through a static.
    static std::vector<uint32_t> seen;
    seen.clear();
    WsRunLoop([](uint32_t msg, intptr_t, intptr_t) -> intptr_t {
        seen.push_back(msg);
        return 0;
    });
    EXPECT_EQ(seen, std::vector<uint32_t>{UM_RUNCOMMAND});
    // startupCommand is shared state, so it is put back for later tests.
    startupCommand = 0;
}

// Shutdown while a macro waits: the macro is halted and both threads end.
TEST_F(StartupThreads, ShutdownHaltsARunningMacro) {
    // The process id in the name keeps concurrent runs from sharing the file. The macro waits an
    // hour, then exits.
    std::string macro = testing::TempDir() + "terrova-startup-" + std::to_string(getpid()) + ".trv";
    FILE *f = std::fopen(macro.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("'wait +1:00'\nexit 7\n", f);
    std::fclose(f);
    displaySettings.ERRORBOX = 0;
    SetPendingCommand("macro " + macro);
    OnRunCommand(); // hands it over; returns once the command thread has it
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline turns a command thread that never starts the macro into a failure instead of a
    // hang.
    while (MacroDepth() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(MacroDepth(), 1);
    const auto stopStart = std::chrono::steady_clock::now();
    EXPECT_EQ(StopWorkerThreads(60000), 0);
    // The macro would wait an hour, so ending in under 50 seconds shows the wait was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - stopStart, std::chrono::seconds(50))
        << "the hour's WAIT was ended";
    EXPECT_EQ(MacroDepth(), 0);
    std::remove(macro.c_str());
    // The flags the halted macro leaves behind are cleared so that later tests start idle.
    commandRunning = 0;
    ClearHaltFlags();
}

// The lines a command file gives, read from a pipe fed in small pieces.
TEST(CommandLines, LinesFromAPipe) {
    // The first case's line numbers are 1 for "one", 2 and 3 for the skipped blank lines, 4 for
    // "two" and 5 for "three" at the end. One trailing "\r" is stripped, so "a\r\r\n" gives "a\r".
    // A line may hold 200 characters, and a "\r" inside a line counts toward that limit.
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
        CommandLineResult last;
        std::size_t lastLineNumber;
    } cases[] = {
        {{"one\n", "\n  \n", "two\r\n", "thr", "ee"},
         {"one", "two", "three"},
         CommandLineResult::End,
         5},
        {{"a\r\r\n", "b\n\r\n"}, {"a\r", "b"}, CommandLineResult::End, 3},
        {{std::string(200, 'x') + "\r\n"}, {std::string(200, 'x')}, CommandLineResult::End, 1},
        {{"ok\n", std::string(200, 'x') + "\r", "x\n"}, {"ok"}, CommandLineResult::TooLong, 2},
        {{std::string(201, 'x') + "\n"}, {}, CommandLineResult::TooLong, 1},
        {{"  \n", std::string(202, 'x')}, {}, CommandLineResult::TooLong, 2},
        {{"last", ""}, {"last"}, CommandLineResult::End, 1},
    };
    for (const Case &c : cases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::thread writer([&] {
            for (const std::string &piece : c.pieces) {
                // An empty piece stands for an end without a line end. Writing zero bytes would
                // return 0 and fail the check.
                if (!piece.empty()) {
                    EXPECT_GT(write(fds[1], piece.data(), piece.size()), 0);
                }
            }
            close(fds[1]);
        });
        CommandFile file;
        file.fd = fds[0];
        // The test never closes fds[0] itself; ownsFd gives it to the file.
        file.ownsFd = true;
        std::vector<std::string> lines;
        std::string line;
        CommandLineResult result;
        // A wake descriptor of -1 means the wait is on the input alone.
        while ((result = NextCommandLine(file, line, -1)) == CommandLineResult::Line)
            lines.push_back(line);
        writer.join();
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(result, c.last);
        EXPECT_EQ(file.lineNumber, c.lastLineNumber);
    }
}

// A wait for input ends when the wake descriptor becomes readable.
TEST(CommandLines, WaitEndsOnTheWakeDescriptor) {
    // Nothing is ever written to the input, so only the wake pipe can end the wait. The waker may
    // write before or after the wait begins; either way, the pipe is readable.
    int input[2], wake[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(wake), 0);
    CommandFile file;
    file.fd = input[0];
    file.ownsFd = true;
    std::thread waker([&] { EXPECT_EQ(write(wake[1], "x", 1), 1); });
    std::string line;
    EXPECT_EQ(NextCommandLine(file, line, wake[0]), CommandLineResult::Interrupted);
    waker.join();
    for (int fd : {input[1], wake[0], wake[1]})
        close(fd);
}

} // namespace
