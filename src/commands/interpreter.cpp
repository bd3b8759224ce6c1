// The command interpreter (see interpreter.h): the command words and their
// dispatch, the commands it runs itself (REDRAW, MACRO, MESSAGE, TEST, WAIT,
// CLOSE), and the reporting of results.
#include "commands/interpreter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "commands/command_handlers.h"
#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "model/values.h"
#include "platform/window_system.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"

RelaxedAtomic<uint8_t> haltRequested{0};
std::array<RelaxedAtomic<uint8_t>, kHaltLevelCount> haltLevels{};

namespace {

// The command line of the innermost RunCommand on this thread. A macro's
// commands run inside the MACRO command on the same thread, so each call
// keeps the text it replaced and puts it back when it ends.
thread_local std::string_view currentCommand;

std::atomic<MacroRunner> macroRunner{nullptr};
std::atomic<HaltNotifier> haltNotifier{nullptr};

// Wakes a sleeping WAIT when a halt is requested. SetHaltFlags sets
// haltRequested before it takes the lock, and WAIT tests the flag under it,
// so a halt between WAIT's test and its sleep is never missed.
std::mutex haltWakeLock;
std::condition_variable haltWake;

// Sets currentCommand for one call of RunCommand and restores it after.
class CurrentCommandScope {
  public:
    explicit CurrentCommandScope(std::string_view text) : saved_(currentCommand) {
        currentCommand = text;
    }
    ~CurrentCommandScope() { currentCommand = saved_; }
    CurrentCommandScope(const CurrentCommandScope &) = delete;
    CurrentCommandScope &operator=(const CurrentCommandScope &) = delete;

  private:
    std::string_view saved_;
};

// REDRAW [ALL]: a bad word returns 2 silently; otherwise the window is asked
// to request a redraw on its own thread. ALL redraws everything.
int32_t CommandRedraw(std::string &line) {
    std::string word = NextWord(line);
    if (SameWord(word, "ALL"))
        redrawAll = 1;
    else if (!word.empty())
        return 2;
    WsPostMessage(UM_REDRAW, 0, 0);
    return 0;
}

// MACRO file [arguments]: -3 without a name (silent); otherwise the file,
// with the default extension, runs through the macro host with the rest of
// the line as its argument text. The name is the whole first word, however
// long: a name cut short would name another file.
int32_t CommandMacro(std::string &line) {
    std::string file = NextWord(line, kMaxCommandLength);
    if (file.empty()) return kResultNoMacroName;
    AddDefaultExtension(file, "trv");
    MacroRunner runner = macroRunner.load();
    if (runner == nullptr) {
        ReportResult("Sorry, macros cannot be run: macro '%s' not started", file.c_str());
        return 3;
    }
    return runner(file, line);
}

// MESSAGE text: shows the rest of the line as it stands and waits for the
// box to be closed.
int32_t CommandMessage(std::string &line) {
    WsMessageBox("Terrova message", line.c_str(), BoxIcon::Information, BoxButtons::Ok);
    return 0;
}

// TEST: switches the TEST setting.
int32_t CommandTest(std::string &) {
    displaySettings.TEST = displaySettings.TEST ? 0 : 1;
    return 0;
}

// CLOSE: asks the main window to close, without waiting.
int32_t CommandClose(std::string &) {
    WsPostMessage(WM_CLOSE, 0, 0);
    return 0;
}

// The local time of day at `now` in seconds after midnight, read the way
// WAIT reads a time; NO_VALUE when the reading fails.
int32_t LocalTimeOfDay(time_t now) {
    struct tm local;
    if (localtime_r(&now, &local) == nullptr) return NO_VALUE;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%d:%d", local.tm_hour, local.tm_min, local.tm_sec);
    return ParseTime(text);
}

// Sleeps for `ms` milliseconds, or less when a halt is requested meanwhile.
void SleepUnlessHalted(int32_t ms) {
    std::unique_lock<std::mutex> lock(haltWakeLock);
    haltWake.wait_for(lock, std::chrono::milliseconds(ms), [] { return haltRequested != 0; });
}

// WAIT [REDRAW] [times]: ends when the redraw it asked for is done, a time
// has come, or a halt was requested. It polls the redraw and the clock at
// growing intervals; a halt wakes it at once.
int32_t CommandWait(std::string &line) {
    WaitPlan plan;
    int32_t rc = ParseWaitWords(line, plan);
    if (rc != 0) return rc;

    int64_t now = 0;
    if (plan.absoluteTime != kNoWaitTime) {
        now = time(nullptr);
        int32_t timeOfDay = LocalTimeOfDay(static_cast<time_t>(now));
        if (timeOfDay == NO_VALUE) timeOfDay = plan.absoluteTime;
        int32_t wait = SecondsUntilTimeOfDay(plan.absoluteTime, timeOfDay);
        if (displaySettings.DIAG) DiagPrint("Absolute time now +%li seconds\n", (long)wait);
        plan.relativeDeadline = std::min(plan.relativeDeadline, wait);
        plan.relativeMode = true;
    } else if (plan.relativeMode) {
        now = time(nullptr);
    }
    if (!plan.forRedraw && !plan.relativeMode) return 0;

    if (plan.forRedraw) RequestRedraw();
    int64_t endTime = now + plan.relativeDeadline;
    int32_t interval = plan.forRedraw ? 30 : 1000;
    for (;;) {
        if (haltRequested) {
            if (displaySettings.DIAG) DiagPrint("WAIT cancelled by Halt\n");
            return 0;
        }
        if (plan.forRedraw && !redrawPending) return 0;
        if (plan.relativeMode && static_cast<int64_t>(time(nullptr)) >= endTime) return 0;
        interval = NextWaitInterval(interval);
        SleepUnlessHalted(interval);
    }
}

using CommandHandler = int32_t (*)(std::string &line);

struct CommandWord {
    const char *word;
    CommandHandler handler;
};

// The command words in the order they are tried; the first match decides.
// clang-format off
constexpr CommandWord kCommandWords[] = {
    {"GMOVE", CommandGmove},
    {"GLINE", CommandGline},
    {"GERASE", CommandGerase},
    {"MARK", CommandMark},
    {"FONT", CommandFont},
    {"EXTRACT", CommandExtract},
    {"SET", CommandSet},
    {"Q", CommandQuery},
    {"QUERY", CommandQuery},
    {"REDRAW", CommandRedraw},
    {"MACRO", CommandMacro},
    {"MESSAGE", CommandMessage},
    {"TEST", CommandTest},
    {"WAIT", CommandWait},
    {"CLOSE", CommandClose},
};
// clang-format on

} // namespace

void ClearHaltFlags() {
    haltRequested = 0;
    for (auto &level : haltLevels)
        level = 0;
}

void SetHaltFlags() {
    haltRequested = 1;
    for (auto &level : haltLevels)
        level = 1;
    {
        // Empty section: a WAIT between its flag test and its sleep holds the
        // lock, so the notification below cannot fall in that gap.
        std::lock_guard<std::mutex> guard(haltWakeLock);
    }
    haltWake.notify_all();
    if (HaltNotifier notifier = haltNotifier.load()) notifier();
}

void SetHaltNotifier(HaltNotifier notifier) {
    haltNotifier.store(notifier);
}

void SetMacroRunner(MacroRunner runner) {
    macroRunner.store(runner);
}

std::string_view CurrentCommand() {
    return currentCommand;
}

int32_t RunCommand(std::string_view text) {
    std::string line(text);
    CurrentCommandScope scope(text);
    if (haltRequested) {
        if (displaySettings.DIAG) DiagPrint("Halted '%s'\n", line.c_str());
        return 0;
    }
    if (displaySettings.DIAG) DiagPrint(">> '%s'\n", line.c_str());

    std::string word = NextWord(line);
    for (const CommandWord &command : kCommandWords)
        if (SameWord(word, command.word)) return command.handler(line);
    if (word.empty()) return 0;
    ReportResult("Command '%.*s' is unknown", static_cast<int>(text.size()), text.data());
    return kResultUnknownCommand;
}

int32_t ReportResult(const char *format, ...) {
    char text[kMaxResultText + 1];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return n - 1000;
    if (displaySettings.ERRORBOX)
        WsMessageBox("Terrova command result", text, BoxIcon::Warning, BoxButtons::Cancel);
    else
        DiagPrint("=> %s\n", text);
    return 0;
}

int32_t ReportCommandError(const char *message) {
    std::string_view command = currentCommand;
    return ReportResult("Error: %s in '%.*s'", message, static_cast<int>(command.size()),
                        command.data());
}

int32_t ParseWaitWords(std::string line, WaitPlan &plan) {
    for (std::string word = NextWord(line); !word.empty(); word = NextWord(line)) {
        if (SameWord(word, "REDRAW")) {
            plan.forRedraw = true;
            continue;
        }
        if (word[0] == '-') {
            ReportCommandError("Negative time");
            return 2;
        }
        if (word[0] == '+') {
            plan.relativeMode = true;
            word.erase(0, 1);
        }
        int32_t seconds = ParseTime(word);
        if (seconds == NO_VALUE) {
            ReportCommandError("Invalid time");
            return 2;
        }
        // "+-5" would otherwise be a deadline in the past.
        if (seconds < 0) {
            ReportCommandError("Negative time");
            return 2;
        }
        if (plan.relativeMode)
            plan.relativeDeadline = std::min(plan.relativeDeadline, seconds);
        else
            plan.absoluteTime = std::min(plan.absoluteTime, seconds);
    }
    return 0;
}

int32_t SecondsUntilTimeOfDay(int32_t absoluteTime, int32_t timeOfDay) {
    int32_t wait = absoluteTime - timeOfDay;
    return wait < 0 ? wait + 86400 : wait;
}

int32_t NextWaitInterval(int32_t intervalMs) {
    return std::min(intervalMs * 31 / 30, 2000);
}
