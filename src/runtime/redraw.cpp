// Redraw requests and the window timer's reasons (see redraw.h).
#include "runtime/redraw.h"

#include <mutex>

#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "runtime/threads.h"
#include "platform/window_system.h"

namespace {

// The fast reason's period; it takes over from the refresh period while both reasons hold.
constexpr int32_t kFastPeriodMs = 500;

// The timer's state changes as a whole under this lock, as RequestRedraw may
// stop the refresh reason from any thread.
std::mutex timerLock;
// Which reasons want the one window timer; the running period follows from the pair.
bool fastTimerOn = false;
bool refreshTimerOn = false;

// Starts the window timer; the caller holds timerLock.
void StartWindowTimer(int32_t periodMs) {
    WsStartTimer(periodMs);
    if (displaySettings.DIAG) DiagPrint("Start timer %i\n", periodMs);
}

void StopWindowTimer(bool trace) {
    WsStopTimer();
    if (trace && displaySettings.DIAG) DiagPrint("Stop timer\n");
}

} // namespace

int32_t RefreshTimerPeriod() {
    // Worked in 64 bits so a large REFRESH caps at 10000 instead of overflowing: REFRESH 3 gives
    // 50 x 4 = 200 ms.
    int64_t period = 50 * (static_cast<int64_t>(displaySettings.REFRESH) + 1);
    return period > 10000 ? 10000 : static_cast<int32_t>(period);
}

void UpdateTimer(bool start, TimerReason reason) {
    std::lock_guard<std::mutex> guard(timerLock);
    if (reason == TimerReason::Fast) {
        if (start) {
            if (fastTimerOn) return;
            // The refresh timer is stopped first, so only the fast period runs.
            if (refreshTimerOn) StopWindowTimer(false);
            fastTimerOn = true;
            StartWindowTimer(kFastPeriodMs);
        } else {
            if (!fastTimerOn) return;
            fastTimerOn = false;
            StopWindowTimer(false);
            // Refresh resumes at its own period; otherwise the untraced stop above is traced here.
            if (refreshTimerOn)
                StartWindowTimer(RefreshTimerPeriod());
            else if (displaySettings.DIAG)
                DiagPrint("Stop timer\n");
        }
    } else {
        if (start) {
            if (refreshTimerOn) return;
            refreshTimerOn = true;
            // While fast runs, refresh is only recorded, since the timer already fires more often.
            if (!fastTimerOn) StartWindowTimer(RefreshTimerPeriod());
        } else {
            if (!refreshTimerOn) return;
            refreshTimerOn = false;
            // The timer keeps running at the fast period when fast still holds.
            if (!fastTimerOn) StopWindowTimer(true);
        }
    }
}

bool TimerReasonOn(TimerReason reason) {
    std::lock_guard<std::mutex> guard(timerLock);
    return reason == TimerReason::Fast ? fastTimerOn : refreshTimerOn;
}

void RequestRedraw() {
    // The interrupt comes first so a running cycle stops, and redrawPending is set before the
    // drawing thread is woken.
    drawInterrupt = 1;
    UpdateTimer(false, TimerReason::Refresh);
    redrawPending = 1;
    SetDrawPriority(DrawPriority::Regular);
    PostEvent(drawRequest);
}
