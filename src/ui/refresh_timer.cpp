// Scheduling of the timed refresh (see refresh_timer.h). Window thread only.
#include "ui/refresh_timer.h"

#include "commands/graphics_list.h"
#include "diag/diag_print.h"
#include "frame/display_settings.h"
#include "frame/redraw.h"
#include "frame/threads.h"

namespace {
int64_t nextRefresh = 0;
}

int64_t NextRefresh() {
    return nextRefresh;
}

void ScheduleRefresh(time_t now) {
    int64_t refresh = displaySettings.REFRESH;
    if (refresh > 0 && (displaySettings.SUNLIGHT || CLOCKMARKS > 0)) {
        nextRefresh = refresh * (now / refresh) + refresh;
        if (displaySettings.DIAG)
            DiagPrint("Refresh set for +%lis\n", static_cast<long>(nextRefresh - now));
        UpdateTimer(true, TimerReason::Refresh);
    }
    redrawPending = 0;
}

void RefreshTick(time_t now) {
    if (TimerReasonOn(TimerReason::Refresh) && now > nextRefresh) {
        UpdateTimer(false, TimerReason::Refresh);
        RequestRedraw();
    }
}

void SetRefresh(int32_t seconds, time_t now) {
    displaySettings.REFRESH = seconds;
    // The refresh-time menu's check mark follows here once the menus exist.
    if (displaySettings.REFRESH <= 0) displaySettings.REFRESH = 1;
    if (TimerReasonOn(TimerReason::Refresh)) {
        int64_t refresh = displaySettings.REFRESH;
        nextRefresh = refresh * (now / refresh + 1);
        if (displaySettings.DIAG)
            DiagPrint("Refresh set for +%lis\n", static_cast<long>(nextRefresh - now));
        UpdateTimer(false, TimerReason::Refresh);
        UpdateTimer(true, TimerReason::Refresh);
    }
}
