// The counters and signals of the graphics list that the drawing thread
// compares from cycle to cycle. The lists themselves (lines, tracks, marks)
// are kept by the graphics commands beside these.
#pragma once

#include <cstdint>

#include "platform/relaxed_atomic.h"

// Counters, changed by the graphics commands inside the critical section.
extern RelaxedAtomic<int32_t> MARKS;      // number of marks
extern RelaxedAtomic<int32_t> CLOCKMARKS; // marks that are clocks
extern RelaxedAtomic<int32_t> FONTS;      // fonts defined
extern RelaxedAtomic<int32_t> lineCount;  // lines added since the last GERASE

// Signals, set by commands and cleared by the drawing thread once acted on.
extern RelaxedAtomic<uint8_t> overlayCleared; // lines or marks were removed
extern RelaxedAtomic<uint8_t> redrawAll;      // draw everything again (set at start)
