// The command thread and the hand-over of a command to it.
//
// Typed commands and macros run on a thread of their own, so that a long
// macro never blocks the window. The window thread places a command in
// pendingCommand and posts UM_RUNCOMMAND to the client window; the window
// procedure hands it over (OnRunCommand): it posts commandReady and waits on
// commandTaken, which the command thread posts as soon as it has copied the
// text. The command thread runs it and reports UM_COMMANDDONE with the
// result, on which the window procedure completes the hand-over.
//
// The window thread waits on commandTaken only while the command thread
// waits for work: a hand-over asked for while a command runs is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/relaxed_atomic.h"

// The command handed over: at most 200 characters. Written by the window
// thread only (while no command is in the command thread's hands); read by
// the command thread during the hand-over; emptied on completion.
extern std::string pendingCommand;

// A command is in the command thread's hands: set when a hand-over starts,
// cleared on UM_COMMANDDONE. Written by the window thread only.
extern RelaxedAtomic<int32_t> commandRunning;
// The handed-over command is the start-up macro: set when it is handed over,
// cleared when it completes. Written by the window thread only.
extern RelaxedAtomic<int32_t> startupCommand;

// Places `text` in pendingCommand, cut to 200 characters. Window thread.
void SetPendingCommand(std::string_view text);

// Thread entry. Posts commandTaken once (ready), then for every command:
// waits on commandReady, copies pendingCommand, posts commandTaken, runs the
// copy with RunCommand (with DIAG on, a non-zero result is traced as
// "RC=%li from '%s'") and posts UM_COMMANDDONE with the result. Returns only
// after EndCommandThread.
void CommandThread();

// Lets the command thread return once its command (if any) is done, so that
// a program or test can join it. Call it only after the thread has posted
// its ready commandTaken.
void EndCommandThread();

// The window side, called by the client window procedure on the window
// thread.
//
// Results of OnRunCommand.
constexpr int kCommandHandedOver = 0;
constexpr int kNothingToHandOver = 1; // the command dialog must be made ready by the caller
constexpr int kCommandRefused = -1;

// UM_RUNCOMMAND: refused (traced with DIAG on) while a command runs.
// Otherwise clears the halt flags and sets commandRunning; with an empty
// pendingCommand it tells the command dialog to get ready, clears
// commandRunning again and returns kNothingToHandOver; else disables "Run
// macro...", hands the command over and returns once the command thread has
// taken it.
int OnRunCommand();

// UM_COMMANDDONE with the command's result: ends the start-up macro (a
// redraw when the result is not negative), clears commandRunning, the halt
// flags and pendingCommand, readies the command dialog and enables
// "Run macro..." again.
void OnCommandDone(int32_t result);

// UM_HALT: while a command runs, sets haltRequested and every level's halt
// byte ("Command halt" with DIAG on); a running macro is halted when its
// current command returns to it. Otherwise nothing.
void OnHalt();

// UM_MACROSTART / UM_MACROEND: a macro started or ended on the command
// thread (the dialog shows "Running macro..." and halting is offered while
// one runs).
void OnMacroStart();
void OnMacroEnd();

// What the command dialog would show, kept here until it exists: how many
// times it was told that it may take a command again. ("Run macro..." is
// enabled and disabled in the menu model.)
struct CommandWindowState {
    int32_t dialogReadyCount = 0;
    int32_t lastResult = 0;      // result of the last completed command
    bool macroRunning = false;   // between UM_MACROSTART and UM_MACROEND
    int32_t macroStartCount = 0; // UM_MACROSTART messages seen
};
CommandWindowState CommandWindowSnapshot();
