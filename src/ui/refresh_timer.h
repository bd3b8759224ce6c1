// The timed refresh of a sunlit or clock-showing globe: scheduled at the next
// whole multiple of REFRESH seconds when a drawing cycle completes, and
// started by the window timer when that moment has passed.
#pragma once

#include <cstdint>
#include <ctime>

#include "menus/refresh_interval.h" // SetRefresh and the scheduled moment

// On UM_DRAWDONE: schedules the next refresh when REFRESH is above 0 and
// either SUNLIGHT is on or a clock mark exists; clears redrawPending. `now` is
// the calendar time in seconds.
void ScheduleRefresh(time_t now);

// The refresh part of a timer tick: once `now` is past the scheduled moment,
// stops the refresh reason and requests a redraw.
void RefreshTick(time_t now);
