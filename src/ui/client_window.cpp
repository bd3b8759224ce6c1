// The client window procedure (see client_window.h).
#include "ui/client_window.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "diag/diag_print.h"
#include "macros/command_thread.h"
#include "model/display_settings.h"
#include "platform/relaxed_atomic.h"
#include "platform/window_system.h"
#include "render/surfaces.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "ui/dialog_hooks.h"
#include "ui/help_topics.h"
#include "ui/menu_commands.h"
#include "ui/mouse.h"
#include "ui/placement.h"
#include "ui/profile_hooks.h"
#include "ui/refresh_timer.h"
#include "ui/window_menus.h"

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

// The close path (the close message and the session's end): save the window
// and the settings, then end the message loop.
void SaveAndQuit() {
    SaveWindows();
    SaveSettings();
    WsPostMessage(WM_QUIT, 0, 0);
}

// The About topic, shown for the help key anywhere in the window.
constexpr int32_t kAboutTopic = 512;

// A painted window in desktop mode goes back to the bottom.
void OnPaint() {
    PaintClient();
    if (displaySettings.DESKTOP && TimerReasonOn(TimerReason::Fast)) KeepAtBottom();
}

} // namespace

void SetWindowReady(bool ready) {
    windowReady = ready;
}

intptr_t ClientWindowProc(uint32_t msg, intptr_t p1, intptr_t p2) {
    if (displaySettings.DIAGMSG) DiagPrint("Msg: %04x\n", msg);
    const int32_t x = static_cast<int32_t>(p1), y = static_cast<int32_t>(p2);
    switch (msg) {
    case WM_SIZE:
        OnSize();
        return 0;
    case WM_ACTIVATE:
        displaySettings.ACTIVE = p1 ? 1 : 0;
        if (!p1) StopPointerTracking();
        return 0;
    case WM_COMMAND:
        RunMenuCommand(static_cast<int32_t>(p1));
        return 0;
    case WM_HELP:
        ShowHelpTopic(kAboutTopic);
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_TIMER:
        if (p1 == kWindowTimerId) {
            RefreshTick(time(nullptr)); // the refresh part comes first
            FastTimerTick();
        }
        return 0;
    case WM_CLOSE:
    case WM_SAVEAPPLICATION:
        SaveAndQuit();
        return 0;
    case WM_MENUSELECT:
        StopPointerTracking();
        return 0;
    case WM_MINMAXFRAME:
        OnMinMaxFrame(p1);
        return 0;
    case WM_MOUSEMOVE:
        return OnMouseMove(x, y);
    case WM_BUTTON1DOWN:
        return OnButtonDown(1, x, y);
    case WM_BUTTON2DOWN:
        return OnButtonDown(2, x, y);
    case WM_BUTTON1DBLCLK:
        return OnButton1DoubleClick(x, y);
    case UM_DRAWDONE:
        ScheduleRefresh(time(nullptr));
        return 0;
    case UM_NOMAP:
        WsMessageBox("Ending Terrova...", "Sorry, could not create world bitmap", BoxIcon::Warning,
                     BoxButtons::Cancel);
        WsPostMessage(WM_QUIT, 0, 0);
        return 0;
    case UM_TIMEZONE:
        OnTimeZoneMessage(static_cast<int32_t>(p1));
        return 0;
    case UM_DRAWERROR:
        OnDrawError(reinterpret_cast<const char *>(p1));
        return 0;
    case UM_REDRAW:
        RequestRedraw();
        return 0;
    case UM_CALCRESET:
    case UM_CALCTRACK:
    case UM_CALCHIDE:
        OnCalculatorMessage(msg, p1, p2);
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
    case UM_DESKTOPON:
        EnterDesktopMode();
        return 0;
    case UM_DESKTOPOFF:
        LeaveDesktopMode();
        return 0;
    case UM_MENUCHANGE:
        OnMenuChange(p1, p2);
        return 0;
    default:
        if (msg >= UM_HELP(kFirstHelpStringId) && msg <= UM_HELP(kLastHelpStringId))
            ShowHelpTopic(static_cast<int32_t>(msg - WM_USER));
        // UM_STARTUP belongs to the program that creates the window.
        return 0;
    }
}
