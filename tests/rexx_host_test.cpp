// The REXX macro host end to end: real macro files from tests/macros run by
// Regina through RunMacro and the MACRO command, with their commands coming
// back through the "TERROVA" environment, SAY lines through the diagnostic
// queue, and halting from another thread.
#include "macros/rexx_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mqueue.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "frame/display_settings.h"
#include "frame/messages.h"
#include "macros/command_thread.h"
#include "platform/headless_window.h"
#include "platform/window_system.h"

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
    // A SAY of 201 characters is refused by the exit: the macro fails.
    EXPECT_NE(RunMacro(path, std::string(195, 'x')), 0);
    Lines();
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
    std::chrono::milliseconds took{};
    EXPECT_EQ(RunAndHalt("macro " + kMacros + "nested_wait.trv " + kMacros + "wait_long", took), 4);
    EXPECT_LT(took.count(), 4000);
    // Only the outermost macro's halt is reported; neither macro goes on.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Macro '" + kMacros + "nested_wait.trv' halted\n"});
    std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "waiting");
    for (const std::string &line : lines) {
        EXPECT_EQ(line.find("after"), std::string::npos) << line;
        EXPECT_EQ(line.find("outer end"), std::string::npos) << line;
    }
    EXPECT_EQ(MacroDepth(), 0);
}

TEST_F(RexxHost, HaltDoesNotLingerIntoTheNextMacro) {
    // Run after the halt tests: no halt request is left for this macro.
    EXPECT_EQ(RunMacro(kMacros + "return5.trv", ""), 5);
}

} // namespace
