// The drawing thread: waits for redraw requests, compares the settings with
// what the picture on screen was drawn with, decides what must be redone and
// runs the passes. A new request abandons a cycle at the next row or pass
// boundary; unfinished work stays recorded and the next cycle resumes it.
#pragma once

#include <cstdint>

#include "render/draw_state.h"

// Thread entry. Unpacks the world map, posts drawReady, waits for drawGo, then
// runs cycles for the life of the process. Returns only when the map cannot
// be unpacked (after posting UM_NOMAP).
void DrawingThread();

// Lets the drawing thread return once it has abandoned or finished its cycle,
// so that a program can join it before it ends (the thread otherwise runs for
// the life of the process).
void EndDrawingThread();

// Runs one cycle on `ds`, as the thread does after each request (tests call it
// directly). Returns 0 when the cycle completed (UM_DRAWDONE posted), 1 when it
// was abandoned.
int DrawCycle(DrawState &ds);

// Sets `ds` to the state of a thread that has just started: remembered values
// and work flags at their initial values.
void InitDrawState(DrawState &ds, const WorldBitmap *world);

// Reports a drawing error to the user through UM_DRAWERROR, unless one is
// still being shown (errorPending), in which case it is dropped. The text is
// cut to 300 characters. With DIAG on it is also written as "=> text".
void ReportDrawError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The text of the last reported drawing error (what UM_DRAWERROR points at).
const char *DrawErrorText();

// The diameter a cycle draws for the current client size and MARGIN.
int32_t GlobeDiameter(int32_t clientWidth, int32_t clientHeight, int32_t margin);
