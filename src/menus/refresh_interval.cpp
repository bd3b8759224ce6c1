// The refresh interval and the scheduled refresh moment (see refresh_interval.h).
#include "menus/refresh_interval.h"

#include <cassert>

#include "diag/diag_print.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "platform/relaxed_atomic.h"
#include "runtime/redraw.h"

namespace {
// The scheduled moment in calendar seconds, 0 until something sets it; an atomic because
// SetRefresh writes it from either thread while the window thread also reads and writes it.
RelaxedAtomic<int64_t> nextRefresh{0};
}

int64_t NextRefreshMoment(int64_t interval, int64_t now) {
    assert(interval >= 1);
    // Integer division rounds down, so the moment is always strictly after now: interval 300 and
    // now 1000 give 1000 / 300 = 3, so 1200; now 1200 exactly gives 1500.
    return interval * (now / interval + 1);
}

int64_t NextRefresh() {
    return nextRefresh;
}

void SetNextRefresh(int64_t moment) {
    nextRefresh = moment;
}

void SetRefresh(int32_t seconds, time_t now) {
    displaySettings.REFRESH = seconds;
    // The mark is moved with the value as given, before REFRESH is raised to at least 1 below.
    MoveRefreshCheck(seconds);
    if (displaySettings.REFRESH <= 0) displaySettings.REFRESH = 1;
    if (TimerReasonOn(TimerReason::Refresh)) {
        nextRefresh = NextRefreshMoment(displaySettings.REFRESH, now);
        if (displaySettings.DIAG)
            DiagPrint("Refresh set for +%lis\n", static_cast<long>(nextRefresh - now));
        // Stopped and then started again so the timer takes the new period.
        UpdateTimer(false, TimerReason::Refresh);
        UpdateTimer(true, TimerReason::Refresh);
    }
}
