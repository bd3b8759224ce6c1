// The REXX macro host: runs a macro file through the Regina interpreter on
// the calling thread (the command thread), with the subcommand environment
// "TERROVA" that hands each of the macro's commands to RunCommand and the
// standard-I/O exit "TRSIO" that sends SAY and trace lines to the
// diagnostic output.
//
// Halting: a halt request sets haltRequested and the per-level bytes
// (interpreter.h); the command the macro is waiting in ends or is skipped,
// and when it returns to the macro, the subcommand handler asks Regina to
// halt that macro at its next clause. A halted level clears its byte; the
// level around it still has its byte set and is halted the same way when
// its MACRO command returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Macro nesting levels allowed; MACRO at one level more returns -2 silently.
constexpr int32_t kMaxMacroDepth = 10;

// Runs the macro `file` with `arguments` as its single argument string.
// Returns the number the macro returns (0 without one), -2 when ten macros
// already run one inside the other, or the absolute REXX error code after
// reporting it: 3 "Could not find the macro file", 4 halted (reported only
// at level 1), any other as "Sorry, REXX error ...". Posts UM_MACROSTART and
// UM_MACROEND around the outermost macro. Calling thread only.
int32_t RunMacro(const std::string &file, std::string_view arguments);

// Installs RunMacro as the interpreter's MACRO runner. Any thread, any time.
void InstallMacroHost();

// The number of macros running on the command thread (0..10).
int32_t MacroDepth();
