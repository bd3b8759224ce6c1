// Termination signals (SIGINT, SIGTERM, SIGHUP) taken in one place.
//
// The signals are blocked in every thread of the process, so no handler ever
// runs on whatever thread a signal happens to land on: neither one of ours nor
// one a library installs (the REXX interpreter sets its own SIGINT handler
// when a macro starts, and that handler expects interpreter state on the
// thread it runs on). One signal thread takes them from a signalfd and hands
// the first one to the program through a callback; the program turns it into
// a window message (a halt and the end of the run, or the close message), so
// the signal is acted on by the thread that owns the state it concerns.
//
// Call order: BlockTerminationSignals first in main, before any thread
// starts (the program's own or a library's), so that every thread inherits
// the blocked mask; then StartSignalThread; StopSignalThread at the end.
#pragma once

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread; threads started
// from it afterwards inherit the mask. Returns 0, or -1 (errno set).
int BlockTerminationSignals();

// Called on the signal thread, once, for the first termination signal, with
// its number. It must return promptly and never wait for the window thread:
// posting a message and setting flags is what it is for.
using TerminationCallback = void (*)(int signalNumber);

// Starts the signal thread. On the first termination signal it records the
// number (TerminationSignal), makes TerminationWakeFd readable, then calls
// `onFirst`. A second one ends the process at once by that signal's default
// action: the way out when the first could not be acted on (a macro looping
// without commands, a blocking open of a FIFO). Call once, after
// BlockTerminationSignals, from the thread that will stop it. Returns 0, or
// -1 when the signalfd, the wake descriptor or the thread cannot be made.
int StartSignalThread(TerminationCallback onFirst);

// Stops and joins the signal thread and closes its descriptors. The signals
// stay blocked, so one that comes later stays pending until the process ends.
// Same thread as StartSignalThread; does nothing when it is not running.
void StopSignalThread();

// The first termination signal taken, 0 while none. Any thread.
int TerminationSignal();

// A descriptor that becomes readable (and stays so) once the first
// termination signal has been taken, for blocking waits that must end then:
// poll it beside the descriptor waited on. -1 while no signal thread runs.
// Any thread; never read from it or close it.
int TerminationWakeFd();
