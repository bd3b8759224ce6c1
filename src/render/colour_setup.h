// The drawing thread's one-time colour set-up: the colour tables built from
// the display palette, the brightness table and the starlight level, done the
// first time surfaces are created in a run.
#pragma once

#include "render/draw_state.h"

// Builds the colour tables from the display palette the surfaces use; a
// failure is written to the diagnostic output and otherwise ignored.
void SetUpColours(DrawState &ds);
