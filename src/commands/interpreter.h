// The command interpreter: runs one command line of the command language and
// returns its signed result code, and the one channel through which commands
// show results and errors to the user.
//
// RunCommand may run on several threads at once (the window thread for menu
// and start-up commands, the command thread for typed commands and macros).
// It keeps no shared text: the command being run, the result text and every
// scratch text belong to the call or to the calling thread, so two threads
// never garble each other's messages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/relaxed_atomic.h"

// Longest command line a caller hands to RunCommand (the command dialog, the
// shared command buffer and the macro handler keep to it).
constexpr std::size_t kMaxCommandLength = 200;
// Longest text ReportResult shows.
constexpr std::size_t kMaxResultText = 300;
// Macro nesting levels, one halt byte each.
constexpr std::size_t kHaltLevelCount = 10;

// Result codes of RunCommand besides the command's own 0..4.
constexpr int32_t kResultUnknownCommand = -1;
constexpr int32_t kResultNoMemory = -2;
constexpr int32_t kResultNoMacroName = -3;

// A halt was requested: every command is skipped (returns 0) and WAIT ends.
// Set by the window thread, cleared at each hand-over and completion and by
// the macro host's halt exit.
extern RelaxedAtomic<uint8_t> haltRequested;
// One byte per macro nesting level 1..10: the answer of that level's halt test.
extern std::array<RelaxedAtomic<uint8_t>, kHaltLevelCount> haltLevels;

// Clears haltRequested and every byte of haltLevels.
void ClearHaltFlags();
// Sets haltRequested and every byte of haltLevels, wakes a WAIT at once and
// tells the macro host (SetHaltNotifier), so that a running macro is halted
// even while it runs no command. Any thread.
void SetHaltFlags();

// Called by SetHaltFlags after the flags are set, on the halting thread. The
// macro host installs it; nullptr (the default) calls nothing.
using HaltNotifier = void (*)();
void SetHaltNotifier(HaltNotifier notifier);

// Runs one command line (the text is not changed). Returns 0 done (also an
// empty or blank line and any command skipped during a halt), 1..4 refused,
// -1 unknown command, -2 no memory, -3 MACRO without a name, or the result
// of the command's own module.
int32_t RunCommand(std::string_view text);

// The command line being run by the innermost RunCommand of the calling
// thread ("" outside one).
std::string_view CurrentCommand();

// Formats like printf, keeping at most 300 characters, and shows the text:
// in a box titled "Terrova command result" while ERRORBOX is ON, otherwise
// as the diagnostic line "=> TEXT". Waits until the box is closed. Returns 0,
// or the formatter's negative result minus 1000 (nothing shown).
int32_t ReportResult(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ReportResult of "Error: MESSAGE in 'COMMAND'" with the calling thread's
// current command. Returns ReportResult's result.
int32_t ReportCommandError(const char *message);

// Runs a macro file with its argument text and returns the macro's result.
// The macro host installs it; until then MACRO with a name reports that
// macros cannot be run and returns 3.
using MacroRunner = int32_t (*)(const std::string &file, std::string_view arguments);
void SetMacroRunner(MacroRunner runner);

// WAIT's "no time given": the largest 32-bit integer.
constexpr int32_t kNoWaitTime = 2147483647;

// How WAIT was asked to wait: the outcome of reading its words.
struct WaitPlan {
    bool forRedraw = false;                 // REDRAW was given
    bool relativeMode = false;              // a "+" was met: times count from now
    int32_t relativeDeadline = kNoWaitTime; // seconds from now
    int32_t absoluteTime = kNoWaitTime;     // seconds after local midnight
};

// Reads WAIT's words from `line` into `plan`. Returns 0, or 2 after
// reporting "Negative time" or "Invalid time".
int32_t ParseWaitWords(std::string line, WaitPlan &plan);

// Seconds until the next occurrence of `absoluteTime` (seconds after
// midnight) from `timeOfDay`: their difference, plus a day when negative.
int32_t SecondsUntilTimeOfDay(int32_t absoluteTime, int32_t timeOfDay);

// The next poll interval of WAIT: interval x 31 / 30, at most 2000 ms.
int32_t NextWaitInterval(int32_t intervalMs);
