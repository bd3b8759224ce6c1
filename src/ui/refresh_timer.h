// The timed refresh of a sunlit or clock-showing globe: scheduled at the next
// whole multiple of REFRESH seconds when a drawing cycle completes, and
// started by the window timer when that moment has passed.
#pragma once

#include <cstdint>
#include <ctime>

// On UM_DRAWDONE: schedules the next refresh when REFRESH is above 0 and
// either SUNLIGHT is on or a clock mark exists; clears redrawPending. `now` is
// the calendar time in seconds.
void ScheduleRefresh(time_t now);

// The refresh part of a timer tick: once `now` is past the scheduled moment,
// stops the refresh reason and requests a redraw.
void RefreshTick(time_t now);

// Sets REFRESH (at least 1) and, when a refresh is scheduled, moves it to the
// next multiple of the new interval and restarts the timer at its period.
void SetRefresh(int32_t seconds, time_t now);

// The scheduled moment (calendar seconds), for tests and traces.
int64_t NextRefresh();
