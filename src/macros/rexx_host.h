// The REXX macro host: runs a macro file through the Regina interpreter on
// the calling thread (the command thread), with the subcommand environment
// "TERROVA" that hands each of the macro's commands to RunCommand and the
// standard-I/O exit "TRSIO" that sends SAY and trace lines to the
// diagnostic output.
//
// Halting: a halt request sets haltRequested and the per-level bytes
// (interpreter.h) and, through the halt notifier, asks Regina at once to halt
// the innermost running macro at its next clause, so that a loop in pure
// REXX ends too; the command a macro is waiting in ends or is skipped, and
// when it returns to the macro, the subcommand handler asks the same. A
// halted level clears its byte; the level around it still has its byte set
// and is halted the same way when its MACRO command returns.
//
// Regina 3.6 acts on RexxSetHalt from another thread only for the thread
// that holds the process's interpreter (the option SINGLE_INTERPRETER); it
// refuses the halt exit in RexxStart, and its own SIGINT handler would halt
// whichever thread the signal lands on. So the thread that runs macros claims
// the interpreter first (PrepareMacroThread). Regina then directs its other
// cross-thread calls (registration, the variable pool of EXTRACT) to that
// thread's state as well: the interface is used on the macro thread only.
//
// Deep recursion: Regina has no limit on nested calls of its own; the stack
// guard (stack_guard.h) halts a macro that comes near the end of the thread's
// stack, and RunMacro reports it as REXX error 11 ("Control stack full").
//
// Streams: RexxStart closes every stream the thread has open when it ends, so
// after a nested MACRO returns, its caller's open files start again at their
// beginning (a limit of Regina's interface, kept and tested).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Macro nesting levels allowed; MACRO at one level more returns -2 silently.
constexpr int32_t kMaxMacroDepth = 10;
// The result of a macro ended by the stack guard: REXX error 11, "Control
// stack full".
constexpr int32_t kStackFullError = 11;

// Makes the calling thread the one that runs macros: claims Regina's
// interpreter for it (keeping the process's SIGINT, SIGTERM and SIGHUP
// handling as it was) and registers the environment and exits. RunMacro
// calls it before each outermost macro; the command thread calls it when it
// starts, before any command. Cheap when the thread is already the owner.
void PrepareMacroThread();

// Runs the macro `file` with `arguments` as its single argument string. Only
// a regular file runs (checked without blocking: a FIFO is refused at once).
// Returns the number the macro returns (0 without one; see ReturnedNumber:
// any whole number within 32 bits, not cut to 16), -2 when ten macros
// already run one inside the other, or the absolute REXX error code after
// reporting it: 3 "Could not find the macro file" (also for a directory,
// FIFO or device), 4 halted (reported only at level 1), 11 stack full, any
// other as "Sorry, REXX error ...". Posts UM_MACROSTART and UM_MACROEND
// around the outermost macro. Calling thread only.
int32_t RunMacro(const std::string &file, std::string_view arguments);

// Installs RunMacro as the interpreter's MACRO runner and the host's halt
// notifier. Any thread, any time.
void InstallMacroHost();

// The number of macros running on the command thread (0..10).
int32_t MacroDepth();
