// The command interpreter: command words, result codes and messages of
// REDRAW, MACRO, MESSAGE, TEST, WAIT, CLOSE and unknown commands, the halt,
// the reporting channel both ways, WAIT's times, and two threads running
// commands at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "platform/headless_window.h"
#include "platform/window_system.h"
#include "runtime/messages.h"
#include "runtime/threads.h"
#include "support/diag_capture.h"
#include "support/recording_window.h"

namespace {

// Fixture that routes window output into the recording window system, so the tests can read back
// the boxes shown and the messages posted, and starts each test with halt flags cleared, no macro
// runner, error boxes on, and DIAG and TEST off.
class InterpreterTest : public ::testing::Test {
  protected:
    // The recording window system is installed before ForgetRecorded, so the clearing acts on the
    // recorder the test will read. ERRORBOX = 1 sends results to boxes instead of the diagnostic
    // output.
    void SetUp() override {
        WsSetImplementation(RecordingWindowSystem());
        ForgetRecorded();
        ClearHaltFlags();
        SetMacroRunner(nullptr);
        displaySettings.ERRORBOX = 1;
        displaySettings.DIAG = 0;
        displaySettings.TEST = 0;
        redrawAll = 0;
        // If the diagnostic capture could not be set up, the errno text explains why, and
        // DiagLines would mean nothing.
        ASSERT_TRUE(diag_.ok()) << std::strerror(errno);
    }
    // Puts ERRORBOX and DIAG back to the values SetUp uses and uninstalls the recording window
    // system by passing nullptr.
    void TearDown() override {
        ClearHaltFlags();
        displaySettings.ERRORBOX = 1;
        displaySettings.DIAG = 0;
        WsSetImplementation(nullptr);
    }

    // The boxes shown, as "TITLE: TEXT".
    static std::vector<std::string> Boxes() {
        // Each box is joined as title, ": ", text, so "Terrova command result" plus "Command 'FOO'
        // is unknown" reads as a single string, as in the case tables.
        std::vector<std::string> boxes;
        for (const RecordedBox &box : RecordedBoxes())
            boxes.push_back(box.title + ": " + box.text);
        return boxes;
    }
    // Message ids posted to the window, such as UM_REDRAW for REDRAW and WM_CLOSE for CLOSE.
    static std::vector<uint32_t> Posted() { return RecordedMessages(); }
    // The diagnostic lines written so far.
    std::vector<std::string> DiagLines() { return diag_.Lines(); }

    // Captures the diagnostic lines written during the test; Lines() returns them in the order
    // they were written.
    DiagCapture diag_{"interp"};
};

// The box text expected for the unknown command "FOO 1 2". The whole line is quoted, arguments
// included.
const char kUnknownFoo[] = "Terrova command result: Command 'FOO 1 2' is unknown";

// Each row gives a line, its result code, and the boxes and posted messages it must produce. The
// rows show these rules. Blank lines give 0. Unknown words give -1, and leading spaces stay in the
// quote. The command word must match exactly, so REDRAWX and QU are unknown while Q and QUERY are
// the same command. REDRAW ignores words after ALL. Rejected built-ins give 2, and commands passed
// on elsewhere give 1. MACRO with no name gives -3 and no box.
TEST_F(InterpreterTest, ResultsAndMessagesOfTheCommandsItRuns) {
    struct Case {
        const char *line;
        int32_t result;
        std::vector<std::string> boxes;
        std::vector<uint32_t> posted;
    } cases[] = {
        {"", 0, {}, {}},
        {"     ", 0, {}, {}},
        {"FOO 1 2", -1, {kUnknownFoo}, {}},
        {"  FOO 1 2", -1, {"Terrova command result: Command '  FOO 1 2' is unknown"}, {}},
        {"REDRAWX", -1, {"Terrova command result: Command 'REDRAWX' is unknown"}, {}},
        {"REDRAW", 0, {}, {UM_REDRAW}},
        {"redraw all", 0, {}, {UM_REDRAW}},
        {"REDRAW ALL and more", 0, {}, {UM_REDRAW}},
        {"REDRAW now", 2, {}, {}},
        {"WAIT", 0, {}, {}},
        {"wait   ", 0, {}, {}},
        {"WAIT -5", 2, {"Terrova command result: Error: Negative time in 'WAIT -5'"}, {}},
        {"WAIT 1:75", 2, {"Terrova command result: Error: Invalid time in 'WAIT 1:75'"}, {}},
        {"WAIT REDRAW 25",
         2,
         {"Terrova command result: Error: Invalid time in 'WAIT REDRAW 25'"},
         {}},
        {"WAIT +", 2, {"Terrova command result: Error: Invalid time in 'WAIT +'"}, {}},
        {"WAIT +-5", 2, {"Terrova command result: Error: Negative time in 'WAIT +-5'"}, {}},
        {"MESSAGE  hello", 0, {"Terrova message:  hello"}, {}},
        {"message", 0, {"Terrova message: "}, {}},
        {"CLOSE now please", 0, {}, {WM_CLOSE}},
        {"TEST anything", 0, {}, {}},
        {"SET", 2, {"Terrova command result: No item given.  Try 'SET item value'"}, {}},
        {"Q", 2, {"Terrova command result: No item given.  Try 'QUERY item [item]...'"}, {}},
        {"query", 2, {"Terrova command result: No item given.  Try 'QUERY item [item]...'"}, {}},
        {"QU", -1, {"Terrova command result: Command 'QU' is unknown"}, {}},
        // Handed-over commands quote the whole line in their errors.
        {"gerase junk", 1, {"Terrova command result: Error: Junk in 'gerase junk'"}, {}},
        {"MARK 91 0", 1, {"Terrova command result: Error: Invalid latitude in 'MARK 91 0'"}, {}},
        {"font", 1, {"Terrova command result: Error: No name in 'font'"}, {}},
        {"Font   ", 1, {"Terrova command result: Error: No name in 'Font   '"}, {}},
        {"MACRO", -3, {}, {}},
        {"macro    ", -3, {}, {}},
        {"MACRO demo a b",
         3,
         {"Terrova command result: Sorry, macros cannot be run: macro 'demo.trv' not started"},
         {}},
    };
    // Recordings are cleared for each case, so each row's boxes and messages are compared on their
    // own.
    for (const Case &c : cases) {
        ForgetRecorded();
        EXPECT_EQ(RunCommand(c.line), c.result) << c.line;
        EXPECT_EQ(Boxes(), c.boxes) << c.line;
        EXPECT_EQ(Posted(), c.posted) << c.line;
    }
    // With DIAG off and ERRORBOX on, no case writes a diagnostic line, errors included.
    EXPECT_TRUE(DiagLines().empty()) << "DIAG is off";
}

TEST_F(InterpreterTest, CaseOfCommandWordsAndQAreIrrelevant) {
    displaySettings.DIAG = 0;
    displaySettings.SUNLIGHT = 0;
    // Both the lower-case and the upper-case spelling must give the same result and leave SUNLIGHT
    // at the same value. SUNLIGHT is reset before each run.
    int32_t lower = RunCommand("set sunlight on");
    uint8_t lowerValue = displaySettings.SUNLIGHT;
    displaySettings.SUNLIGHT = 0;
    int32_t upper = RunCommand("SET SUNLIGHT ON");
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(lowerValue, displaySettings.SUNLIGHT);
    displaySettings.SUNLIGHT = 0;

    // QUERY writes its answer to the diagnostic output even with DIAG off, so the two spellings
    // must each give one identical line beginning "DIAMETER ".
    EXPECT_EQ(RunCommand("Q DIAMETER"), 0);
    EXPECT_EQ(RunCommand("QUERY DIAMETER"), 0);
    std::vector<std::string> lines = DiagLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0].rfind("DIAMETER ", 0), 0u) << lines[0];
}

// The unknown-command box is a warning with a Cancel button; the MESSAGE box has an Ok button.
TEST_F(InterpreterTest, BoxesHaveTheirIconsAndButtons) {
    RunCommand("FOO");
    RunCommand("MESSAGE hi");
    const std::vector<RecordedBox> boxes = RecordedBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(boxes[0].buttons, BoxButtons::Cancel);
    EXPECT_EQ(boxes[1].buttons, BoxButtons::Ok);
}

// redrawAll becomes 1 only for the ALL form, whatever its case. "REDRAW now" is rejected and
// leaves it at 0.
TEST_F(InterpreterTest, RedrawAllSetsTheSignalOnlyForAll) {
    RunCommand("REDRAW");
    EXPECT_EQ(redrawAll, 0);
    RunCommand("REDRAW now");
    EXPECT_EQ(redrawAll, 0);
    RunCommand("Redraw All");
    EXPECT_EQ(redrawAll, 1);
}

// TEST flips the setting each time it runs: from SetUp's 0 to 1, then back to 0.
TEST_F(InterpreterTest, TestSwitchesTheTestSetting) {
    EXPECT_EQ(RunCommand("test"), 0);
    EXPECT_EQ(displaySettings.TEST, 1);
    EXPECT_EQ(RunCommand("TEST"), 0);
    EXPECT_EQ(displaySettings.TEST, 0);
}

// The rows show that ".trv" is added only to a name with no dot anywhere in it, so "../up/run" is
// passed unchanged. The arguments are the text after the name's one separating space, with later
// spacing kept. Long names are never cut.
TEST_F(InterpreterTest, MacroHandsNameAndArgumentsToTheHost) {
    struct Case {
        std::string line, file, arguments;
    } cases[] = {
        {"MACRO demo", "demo.trv", ""},
        {"macro demo  two  words ", "demo.trv", " two  words "},
        {"MACRO my.macro x", "my.macro", "x"},
        {"MACRO ../up/run x", "../up/run", "x"},
        // The name is the whole first word, however long: cut, it would name
        // another file.
        {"MACRO " + std::string(50, 'n') + "tail arg", std::string(50, 'n') + "tail.trv", "arg"},
        {"MACRO /m/" + std::string(150, 'n') + ".trv x", "/m/" + std::string(150, 'n') + ".trv",
         "x"},
    };
    // The runner lambda captures nothing, so what it receives is kept in statics.
    static std::string gotFile, gotArguments;
    SetMacroRunner([](const std::string &file, std::string_view arguments) -> int32_t {
        gotFile = file;
        gotArguments = std::string(arguments);
        // The runner's return value becomes RunCommand's result, and no box is shown for it.
        return 5;
    });
    for (const Case &c : cases) {
        EXPECT_EQ(RunCommand(c.line), 5) << c.line;
        EXPECT_EQ(gotFile, c.file) << c.line;
        EXPECT_EQ(gotArguments, c.arguments) << c.line;
    }
    EXPECT_TRUE(Boxes().empty());
}

// With ERRORBOX off, every result, including ReportResult's printf-style text, becomes a
// diagnostic line prefixed "=> ", and no box appears.
TEST_F(InterpreterTest, WithErrorBoxOffResultsGoToTheDiagnosticOutput) {
    displaySettings.ERRORBOX = 0;
    EXPECT_EQ(RunCommand("FOO 1 2"), -1);
    EXPECT_EQ(RunCommand("WAIT 1:75"), 2);
    EXPECT_EQ(ReportResult("%s=%d", "x", 7), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(DiagLines(),
              (std::vector<std::string>{"=> Command 'FOO 1 2' is unknown",
                                        "=> Error: Invalid time in 'WAIT 1:75'", "=> x=7"}));
}

// Text longer than 300 characters is cut: 400 'y's come out as 300 in the box.
TEST_F(InterpreterTest, ReportResultKeepsThreeHundredCharacters) {
    std::string longText(400, 'y');
    EXPECT_EQ(ReportResult("%s", longText.c_str()), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Terrova command result: " + std::string(300, 'y'));
}

// With DIAG on, each command is traced as ">> 'line'". A timed WAIT adds a line starting "Absolute
// time now +" and ending " seconds", which gives three lines here.
TEST_F(InterpreterTest, DiagTracesEachCommand) {
    displaySettings.DIAG = 1;
    RunCommand("test");
    // "+0" makes the wait end at once, whatever the time of day.
    EXPECT_EQ(RunCommand("WAIT 12:00 +0"), 0);
    std::vector<std::string> lines = DiagLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], ">> 'test'");
    EXPECT_EQ(lines[1], ">> 'WAIT 12:00 +0'");
    EXPECT_EQ(lines[2].rfind("Absolute time now +", 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].substr(lines[2].size() - 8), " seconds");
}

// Once halted, every command returns 0 and has no effect, not even showing a box or posting a
// message. With DIAG on, each one logs "Halted 'line'", which gives seven lines for the seven
// commands.
TEST_F(InterpreterTest, HaltSkipsEveryCommand) {
    displaySettings.DIAG = 1;
    SetHaltFlags();
    displaySettings.SUNLIGHT = 0;
    for (const char *line :
         {"FOO 1 2", "TEST", "REDRAW", "WAIT 1:75", "MESSAGE hi", "SET SUNLIGHT ON", "CLOSE"})
        EXPECT_EQ(RunCommand(line), 0) << line;
    EXPECT_EQ(displaySettings.TEST, 0);
    EXPECT_EQ(displaySettings.SUNLIGHT, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Posted().empty());
    std::vector<std::string> lines = DiagLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Halted 'FOO 1 2'");
    EXPECT_EQ(lines[6], "Halted 'CLOSE'");
    // Clearing resets both haltRequested and each entry of haltLevels.
    ClearHaltFlags();
    EXPECT_EQ(haltRequested, 0);
    for (auto &level : haltLevels)
        EXPECT_EQ(level, 0);
}

// The nested WAIT's error quotes its own text. Once it returns, CurrentCommand is "MACRO inner"
// again, and after the MACRO returns it is empty.
TEST_F(InterpreterTest, CurrentCommandIsTheInnermostCallsText) {
    static std::vector<std::string> seen;
    seen.clear();
    EXPECT_EQ(CurrentCommand(), "");
    // A macro's commands run inside the MACRO command on the same thread.
    SetMacroRunner([](const std::string &, std::string_view) -> int32_t {
        seen.emplace_back(CurrentCommand());
        RunCommand("WAIT 99");
        seen.emplace_back(CurrentCommand());
        return 0;
    });
    RunCommand("MACRO inner");
    EXPECT_EQ(seen, (std::vector<std::string>{"MACRO inner", "MACRO inner"}));
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Terrova command result: Error: Invalid time in 'WAIT 99'"});
    EXPECT_EQ(CurrentCommand(), "");
}

// The rows show these rules. A bare "+5" is hours (5 × 3600 = 18000). The last relative time wins
// ("+2 +1:30" gives 5400), and so does the last absolute time. An absolute time after a relative
// one is dropped, while one before it is kept. "24:00:00" is the highest time accepted.
TEST(WaitWords, PlansOfTheWordForms) {
    constexpr int32_t none = kNoWaitTime;
    struct Case {
        const char *words;
        int32_t result;
        bool forRedraw, relativeMode;
        int32_t relative, absolute;
    } cases[] = {
        {"", 0, false, false, none, none},
        {"REDRAW", 0, true, false, none, none},
        {"redraw +0:0:5", 0, true, true, 5, none},
        {"+0:0:5", 0, false, true, 5, none},
        {"+5", 0, false, true, 18000, none},
        {"12:00", 0, false, false, none, 43200},
        {"+1 12:00", 0, false, true, 3600, none},
        {"12:00 +1", 0, false, true, 3600, 43200},
        {"13:00 12:00", 0, false, false, none, 43200},
        {"+2 +1:30", 0, false, true, 5400, none},
        {"24:00:00", 0, false, false, none, 86400},
        {"24:00:01", 2, false, false, none, none},
        {"-5", 2, false, false, none, none},
        {"1:75", 2, false, false, none, none},
        {"abc", 2, false, false, none, none},
    };
    // The failing cases report their errors, so a recording window system and error boxes are set
    // up for them.
    WsSetImplementation(RecordingWindowSystem());
    displaySettings.ERRORBOX = 1;
    for (const Case &c : cases) {
        WaitPlan plan;
        EXPECT_EQ(ParseWaitWords(c.words, plan), c.result) << c.words;
        // A failed parse leaves the plan unchecked; only the result code counts.
        if (c.result != 0) continue;
        EXPECT_EQ(plan.forRedraw, c.forRedraw) << c.words;
        EXPECT_EQ(plan.relativeMode, c.relativeMode) << c.words;
        EXPECT_EQ(plan.relativeDeadline, c.relative) << c.words;
        EXPECT_EQ(plan.absoluteTime, c.absolute) << c.words;
    }
    WsSetImplementation(nullptr);
}

// This is the wait until the next occurrence of the time of day. A time already passed wraps to
// tomorrow: 12:00 at 14:00 gives 86400 − 7200 = 79200. Equal times give 0, but 86400 at midnight
// gives a full day.
TEST(WaitWords, TimeOfDayWaitsForTheNextOccurrence) {
    struct Case {
        int32_t absolute, timeOfDay, wait;
    } cases[] = {
        {43200, 36000, 7200},  // 12:00 at 10:00
        {43200, 50400, 79200}, // 12:00 at 14:00: tomorrow
        {43200, 43200, 0},     {0, 86399, -86399 + 86400}, {86400, 0, 86400},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SecondsUntilTimeOfDay(c.absolute, c.timeOfDay), c.wait)
            << c.absolute << " " << c.timeOfDay;
}

// The expected values fit i + i/30 with integer division, capped at 2000: 1067 + 35 = 1102, while
// 1990 would reach 2056 and is held at 2000.
TEST(WaitWords, PollIntervalGrowsToTwoSeconds) {
    std::vector<int32_t> redraw, timed;
    for (int32_t i = 30, n = 0; n < 3; n++)
        redraw.push_back(i = NextWaitInterval(i));
    for (int32_t i = 1000, n = 0; n < 3; n++)
        timed.push_back(i = NextWaitInterval(i));
    EXPECT_EQ(redraw, (std::vector<int32_t>{31, 32, 33}));
    EXPECT_EQ(timed, (std::vector<int32_t>{1033, 1067, 1102}));
    EXPECT_EQ(NextWaitInterval(1990), 2000);
    EXPECT_EQ(NextWaitInterval(2000), 2000);
}

// A one-second relative wait must block until the wall clock has advanced at least one second.
TEST_F(InterpreterTest, TimedWaitEndsAtItsDeadline) {
    time_t before = time(nullptr);
    EXPECT_EQ(RunCommand("WAIT +0:0:1"), 0);
    EXPECT_GE(time(nullptr), before + 1);
}

TEST_F(InterpreterTest, HaltEndsAWaitInProgress) {
    displaySettings.DIAG = 1;
    std::atomic<bool> started{false};
    int32_t result = -100;
    // The flag, followed by the 50 ms sleep, lets the waiter get inside its wait first. A halt set
    // before the command starts would skip the command as "Halted" and not cancel the wait.
    std::thread waiter([&] {
        started = true;
        result = RunCommand("WAIT 1:00:00");
    });
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SetHaltFlags();
    waiter.join();
    EXPECT_EQ(result, 0);
    std::vector<std::string> lines = DiagLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "WAIT cancelled by Halt");
}

TEST_F(InterpreterTest, WaitRedrawEndsWhenThePendingRedrawClears) {
    // Nobody draws here: the test clears redrawPending as the window would on
    // UM_DRAWDONE.
    int32_t result = -100;
    // The main thread spins until the wait has marked a redraw pending, then clears it, which must
    // let WAIT REDRAW return 0.
    std::thread waiter([&] { result = RunCommand("WAIT REDRAW"); });
    while (!redrawPending)
        std::this_thread::yield();
    redrawPending = 0;
    waiter.join();
    EXPECT_EQ(result, 0);
}

// Two threads each run 200 rejected WAITs and 200 unknown commands, which gives 800 boxes. Each
// "Invalid time" box must quote one thread's 20-letter tag and no other. Its last 22 characters
// are a space, the tag and the closing quote.
TEST_F(InterpreterTest, TwoThreadsReportTheirOwnCommands) {
    // Each thread's errors quote its own command, never the other's.
    auto run = [](char tag) {
        for (int i = 0; i < 200; i++) {
            // "WAIT 9d" followed by the tag letters is always rejected as an invalid time, so each
            // of these lines shows an error box quoting it.
            std::string line = "WAIT 9" + std::to_string(i % 10) + " " + std::string(20, tag);
            RunCommand(line);
            RunCommand(std::string("UNKNOWN") + tag + std::to_string(i));
        }
    };
    std::thread a(run, 'a'), b(run, 'b');
    a.join();
    b.join();
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 800u);
    int errors = 0;
    for (const std::string &box : boxes) {
        if (box.find("Invalid time") == std::string::npos) continue;
        errors++;
        bool ofA = box.find(std::string(20, 'a')) != std::string::npos;
        bool ofB = box.find(std::string(20, 'b')) != std::string::npos;
        EXPECT_NE(ofA, ofB) << box;
        EXPECT_EQ(box.substr(box.size() - 22),
                  std::string(1, ' ') + (ofA ? std::string(20, 'a') : std::string(20, 'b')) + "'")
            << box;
    }
    EXPECT_EQ(errors, 400);
}

} // namespace
