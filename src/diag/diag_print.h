// Diagnostic output: printf-style trace and error lines for a viewer.
//
// DiagPrint formats its arguments, assembles the text into lines per thread
// (control characters act on the line as on a terminal) and hands each
// finished line to the diagnostic queue. With no viewer running it returns 0 at
// once and costs one failed queue open. Any thread may call it.
#pragma once

// Result: the number of characters the formatting produced (at most 250) when
// every finished line was handed over; 0 when no viewer's queue exists; -1 when
// the queue exists but cannot be opened; the formatter's negative result minus
// 1000 when formatting fails; -4 when the queue refused a line (it is full). A
// refused line is dropped whole and counted; the next line the queue takes from
// any thread of the process is preceded by a line "(N lines lost)". The call
// never waits for the viewer.
int DiagPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Also copy every finished line to standard error (for the batch renderer and
// tests), whether or not a queue takes it. With the echo on, lines are
// assembled even when no viewer runs. Any thread may call it.
void SetDiagEcho(bool on);
