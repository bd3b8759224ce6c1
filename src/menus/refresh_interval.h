// The refresh interval: REFRESH, the refresh-time menu's check mark, and the
// calendar moment at which the next timed refresh is due.
//
// SetRefresh is called by the refresh-time menu items, by the menu
// synchronisation and by SET REFRESH, so on the window thread and on the
// command thread; the scheduling on completed cycles (ui/refresh_timer.h)
// reads and writes the same moment on the window thread.
#pragma once

#include <cstdint>
#include <ctime>

// Sets REFRESH to `seconds`, moves the refresh-time check mark (171 for 0 or
// 1), then makes REFRESH at least 1; when a refresh is scheduled, moves it to
// the next multiple of the new interval after `now` (calendar seconds) and
// restarts the timer at the new period. Any thread.
void SetRefresh(int32_t seconds, time_t now);

// The next whole multiple of `interval` seconds after `now` (calendar
// seconds, at least 0): the moment a timed refresh of that interval is due, so
// that a 300-second interval falls on :00, :05, ... of the hour. `interval`
// is at least 1. Any thread.
int64_t NextRefreshMoment(int64_t interval, int64_t now);

// The scheduled moment (calendar seconds).
int64_t NextRefresh();

// Records the scheduled moment.
void SetNextRefresh(int64_t moment);
