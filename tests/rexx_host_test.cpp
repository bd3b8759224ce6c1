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
#include <cstring>
#include <mqueue.h>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "model/display_settings.h"
#include "runtime/messages.h"
#include "runtime/threads.h"
#include "macros/command_thread.h"
#include "platform/headless_window.h"
#include "platform/png_file.h"
#include "platform/sync.h"
#include "platform/window_system.h"
#include "ui/client_window.h"

namespace {

const std::string kMacros = std::string(TERROVA_SOURCE_DIR) + "/tests/macros/";

struct Recorded {
    std::mutex lock;
    std::vector<uint32_t> posted;
    std::vector<std::string> boxes;
};
Recorded recorded;

int RecordPost(uint32_t msg, intptr_t, intptr_t) {
    std::lock_guard<std::mutex> guard(recorded.lock);
    recorded.posted.push_back(msg);
    return 0;
}

int RecordBox(const char *, const char *text, BoxIcon, BoxButtons) {
    std::lock_guard<std::mutex> guard(recorded.lock);
    recorded.boxes.push_back(text);
    return 0;
}

WindowSystemOps RecordingOps() {
    WindowSystemOps ops = *HeadlessWindowSystem();
    ops.postMessage = RecordPost;
    ops.messageBox = RecordBox;
    return ops;
}
const WindowSystemOps kRecordingOps = RecordingOps();

class RexxHost : public ::testing::Test {
  protected:
    void SetUp() override {
        WsSetImplementation(&kRecordingOps);
        {
            std::lock_guard<std::mutex> guard(recorded.lock);
            recorded.posted.clear();
            recorded.boxes.clear();
        }
        ClearHaltFlags();
        InstallMacroHost();
        displaySettings.ERRORBOX = 1;
        displaySettings.DIAG = 0;
        static std::atomic<int> counter{0};
        queueName_ = "/terrova-rexx." + std::to_string(getpid()) + "." + std::to_string(counter++);
        queue_ = DiagQueueCreate(queueName_);
        ASSERT_NE(queue_, (mqd_t)-1) << std::strerror(errno);
        SetDiagQueueName(queueName_);
    }
    void TearDown() override {
        ClearHaltFlags();
        displaySettings.DIAG = 0;
        SetDiagQueueName("/terrova-rexx.none");
        if (queue_ != (mqd_t)-1) mq_close(queue_);
        mq_unlink(queueName_.c_str());
        WsSetImplementation(nullptr);
    }
    // The diagnostic lines written so far, without their line ends.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        DiagElement e;
        while (DiagQueueReceive(queue_, e, 50) == 1) {
            std::string text(e.text, e.length);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
                text.pop_back();
            lines.push_back(text);
        }
        return lines;
    }
    static std::vector<std::string> Boxes() {
        std::lock_guard<std::mutex> guard(recorded.lock);
        return recorded.boxes;
    }
    static std::vector<uint32_t> Posted(uint32_t msg) {
        std::lock_guard<std::mutex> guard(recorded.lock);
        std::vector<uint32_t> out;
        for (uint32_t m : recorded.posted)
            if (m == msg) out.push_back(m);
        return out;
    }
    std::string queueName_;
    mqd_t queue_ = (mqd_t)-1;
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
    for (const Case &c : cases) {
        {
            std::lock_guard<std::mutex> guard(recorded.lock);
            recorded.boxes.clear();
        }
        EXPECT_EQ(RunCommand("macro " + kMacros + c.command), c.result) << c.command;
        EXPECT_EQ(Boxes(), c.boxes) << c.command;
        EXPECT_EQ(MacroDepth(), 0);
    }
    // Every outermost macro was announced and ended once.
    EXPECT_EQ(Posted(UM_MACROSTART).size(), std::size(cases));
    EXPECT_EQ(Posted(UM_MACROEND).size(), std::size(cases));
}

TEST_F(RexxHost, ClientWindowKeepsMacroRunningState) {
    const int32_t starts = CommandWindowSnapshot().macroStartCount;
    ClientWindowProc(UM_MACROSTART, 0, 0);
    EXPECT_TRUE(CommandWindowSnapshot().macroRunning);
    EXPECT_EQ(CommandWindowSnapshot().macroStartCount, starts + 1);
    ClientWindowProc(UM_MACROEND, 0, 0);
    EXPECT_FALSE(CommandWindowSnapshot().macroRunning);
}

// A name of more than 50 characters: its first 50 are the file name (with
// the extension added), the rest goes to the front of the arguments.
TEST_F(RexxHost, LongMacroNameIsCutAtFiftyCharacters) {
    const std::string name(55, 'n');
    EXPECT_EQ(RunCommand("macro " + name + " a"), 3);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Could not find the macro file '" +
                                                name.substr(0, 50) + ".trv'\n"});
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

// An over-long command is refused as a failure without being run; Regina
// ends the macro with REXX error 48 (failure in system service).
TEST_F(RexxHost, OverLongCommandIsRefusedUnrun) {
    displaySettings.TITLE.Set("Before");
    EXPECT_EQ(RunMacro(kMacros + "long_command.trv", ""), 48);
    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Command string too long to handle");
    for (const std::string &line : lines)
        EXPECT_NE(line, "rc 2") << "the macro went on";
    EXPECT_EQ(displaySettings.TITLE.Get(), "Before");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Sorry, REXX error 48 running macro '" + kMacros +
                                                "long_command.trv' with arguments ''"});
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
            if (DiagQueueReceive(queue_, e, 20) == 1)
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

// A macro halted in its last command: the halt does not reach the next one.
TEST_F(RexxHost, HaltDoesNotLingerIntoTheNextMacro) {
    std::chrono::milliseconds took{};
    const int32_t halted = RunAndHalt("macro " + kMacros + "wait_last", took);
    EXPECT_TRUE(halted == 0 || halted == 4) << halted;
    ClearHaltFlags(); // as the next hand-over does
    EXPECT_EQ(RunMacro(kMacros + "return5.trv", ""), 5);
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
    WsSetImplementation(HeadlessWindowSystem());
    HeadlessReset();
    InstallMacroHost();
    displaySettings.ERRORBOX = 0;
    displaySettings.DIAG = 0;
    ClearHaltFlags();
    commandRunning = 0;
    ResetEvent(commandTaken);
    ResetEvent(commandReady);
    std::thread thread(CommandThread);
    WaitEvent(commandTaken);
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
    EndCommandThread();
    thread.join();
    HeadlessReset();
    displaySettings.ERRORBOX = 1;
    WsSetImplementation(nullptr);
}

// terrova-render -m: the macro runs after the commands, its marks are in
// the picture, its SAY lines reach standard error with --diag, and a
// non-zero result makes the exit status 1.
struct RenderRun {
    int status = -1;
    std::string output;
};

RenderRun Render(const std::string &arguments) {
    RenderRun run;
    const std::string command =
        std::string(TERROVA_BIN_DIR) + "/terrova-render " + arguments + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(RenderMacro, MacroDrawsIntoThePicture) {
    const std::string plain = testing::TempDir() + "terrova-m-plain.png";
    const std::string drawn = testing::TempDir() + "terrova-m-drawn.png";
    const std::string common = " -s 201x201 --timezone \"0 +0:00 UTC\" --settings "
                               "\"0 0 +0 10111 001001110 0000 300 GRAY DARKRED 0 GREEN BLUE\"";
    RenderRun run = Render("-o " + plain + common);
    ASSERT_EQ(run.status, 0) << run.output;
    run = Render("-o " + drawn + common + " --diag -m \"" + kMacros + "draw_line 20\"");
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

    run = Render("-o " + drawn + common + " -m \"" + kMacros + "return5\"");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("command 'macro " + kMacros + "return5' returned 5"),
              std::string::npos)
        << run.output;
    std::remove(plain.c_str());
    std::remove(drawn.c_str());
}

} // namespace
