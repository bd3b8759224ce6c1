// Scheduling of the timed refresh (see refresh_timer.h). Window thread only.
#include "ui/refresh_timer.h"

#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "model/graphics_list.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"

void ScheduleRefresh(time_t now) {
    int64_t refresh = displaySettings.REFRESH;
    // The refresh is scheduled only when REFRESH is positive and something changes with time:
    // sunlight or a clock mark. Otherwise no timer reason is started.
    if (refresh > 0 && (displaySettings.SUNLIGHT || CLOCKMARKS > 0)) {
        int64_t moment = NextRefreshMoment(refresh, now);
        SetNextRefresh(moment);
        if (displaySettings.DIAG)
            DiagPrint("Refresh set for +%lis\n", static_cast<long>(moment - now));
        UpdateTimer(true, TimerReason::Refresh);
    }
    // Cleared whether or not a refresh was scheduled.
    redrawPending = 0;
}

void RefreshTick(time_t now) {
    // The comparison is strict, so a tick at exactly the scheduled second does nothing. The reason
    // is stopped here and is started again by the next ScheduleRefresh.
    if (TimerReasonOn(TimerReason::Refresh) && now > NextRefresh()) {
        UpdateTimer(false, TimerReason::Refresh);
        RequestRedraw();
    }
}
