// The client window procedure (see client_window.h).
#include "ui/client_window.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "macros/command_thread.h"
#include "platform/relaxed_atomic.h"
#include "platform/window_system.h"
#include "render/surfaces.h"
#include "ui/refresh_timer.h"

namespace {

RelaxedAtomic<bool> windowReady{false};

// A new client size: stored inside the critical section; a redraw only when
// the globe's diameter can change (the smaller side changed, beyond an even
// side losing one pel).
void OnSize() {
    int32_t width, height;
    WsClientSize(width, height);
    if (!windowReady || width <= 0 || height <= 0) return;
    int32_t oldSmaller =
        std::min<int32_t>(displaySettings.clientWidth, displaySettings.clientHeight);
    {
        CriticalSectionGuard critical;
        displaySettings.clientWidth = width;
        displaySettings.clientHeight = height;
    }
    int32_t newSmaller = std::min(width, height);
    if (newSmaller == oldSmaller) return;
    if (newSmaller == oldSmaller - 1 && oldSmaller % 2 == 0) return;
    RequestRedraw();
}

void OnDrawError(const char *text) {
    char message[512];
    std::snprintf(message, sizeof message,
                  "Sorry, unable to draw the globe.  [%s.]\n\nTry a different window size?", text);
    if (displaySettings.DIAG) DiagPrint("Error drawing globe: %s\n", text);
    WsMessageBox("Error drawing globe...", message, BoxIcon::Warning, BoxButtons::Cancel);
    errorPending.store(0, std::memory_order_release);
}

} // namespace

void SetWindowReady(bool ready) {
    windowReady = ready;
}

intptr_t ClientWindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    (void)p2;
    if (displaySettings.DIAGMSG) DiagPrint("Msg: %04x\n", msg);
    switch (msg) {
    case WM_SIZE:
        OnSize();
        return 0;
    case WM_PAINT:
        PaintClient();
        return 0;
    case WM_TIMER:
        if (p1 == kWindowTimerId) RefreshTick(time(nullptr));
        return 0;
    case WM_CLOSE:
        WsPostMessage(WM_QUIT, 0, 0);
        return 0;
    case UM_DRAWDONE:
        ScheduleRefresh(time(nullptr));
        return 0;
    case UM_NOMAP:
        WsMessageBox("Ending Terrova...", "Sorry, could not create world bitmap", BoxIcon::Warning,
                     BoxButtons::Cancel);
        WsPostMessage(WM_QUIT, 0, 0);
        return 0;
    case UM_DRAWERROR:
        OnDrawError(reinterpret_cast<const char *>(p1));
        return 0;
    case UM_REDRAW:
        RequestRedraw();
        return 0;
    case UM_RUNCOMMAND:
        OnRunCommand();
        return 0;
    case UM_COMMANDDONE:
        OnCommandDone(static_cast<int32_t>(p1));
        return 0;
    case UM_HALT:
        OnHalt();
        return 0;
    case UM_MACROSTART:
        OnMacroStart();
        return 0;
    case UM_MACROEND:
        OnMacroEnd();
        return 0;
    default:
        return 0;
    }
}
