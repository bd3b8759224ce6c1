// The graphics list's counters and signals (see graphics_list.h).
#include "commands/graphics_list.h"

RelaxedAtomic<int32_t> MARKS{0};
RelaxedAtomic<int32_t> CLOCKMARKS{0};
RelaxedAtomic<int32_t> FONTS{0};
RelaxedAtomic<int32_t> lineCount{0};
RelaxedAtomic<uint8_t> overlayCleared{0};
RelaxedAtomic<uint8_t> redrawAll{1};
