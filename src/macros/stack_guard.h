// The stack guard of the macro thread: a runaway macro (REXX recursion
// without end) must end with a REXX error, never by overflowing the thread's
// stack and killing the program. The interpreter sets no limit of its own on
// nested calls, so a zone of pages near the bottom of the thread's stack is
// made inaccessible while a macro runs. The first touch of a zone page calls
// the trip handler (which asks the interpreter to halt the macro at its next
// clause) and opens that page; the rest of the stack below the zone is left
// for the interpreter to unwind and report.
//
// Every function acts on the calling thread's own stack; the trip handler
// runs in a signal handler on that thread and must be async-signal-safe.
#pragma once

// Called on the tripping thread, inside its SIGSEGV handler.
using StackTripHandler = void (*)();

// Makes the calling thread's guard zone inaccessible (again). Returns true
// when the zone is armed; false where no zone can be placed (the process's
// main thread, whose stack grows on demand, or a stack too small).
bool ArmStackGuard(StackTripHandler onTrip);

// Makes the calling thread's zone accessible again. Harmless when unarmed.
void DisarmStackGuard();

// True when the calling thread's zone was touched since it was last armed or
// since the last call; clears the mark.
bool TakeStackGuardTrip();

// Bytes of stack a macro may use before the guard trips on the calling
// thread: the distance from the current stack position to the zone, or 0
// when no zone is armed. For tests and diagnostics.
unsigned long StackGuardHeadroom();
