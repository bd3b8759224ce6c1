// The refresh interval and the scheduled refresh moment (see refresh_interval.h).
#include "menus/refresh_interval.h"

#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "menus/menu_model.h"
#include "runtime/redraw.h"
#include "platform/relaxed_atomic.h"

namespace {
RelaxedAtomic<int64_t> nextRefresh{0};
}

int64_t NextRefresh() {
    return nextRefresh;
}

void SetNextRefresh(int64_t moment) {
    nextRefresh = moment;
}

void SetRefresh(int32_t seconds, time_t now) {
    displaySettings.REFRESH = seconds;
    MoveRefreshCheck(seconds);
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
