// Mouse buttons and pointer tracking (see mouse.h).
#include "ui/mouse.h"

#include <string>

#include "diag/diag_print.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "model/globe_placement.h"
#include "model/values.h"
#include "platform/no_value.h"
#include "platform/window_system.h"
#include "runtime/redraw.h"
#include "ui/dialog_hooks.h"
#include "ui/placement.h"

namespace {

// The pointer-tracking state. Window thread only.
struct Tracking {
    bool on = false;            // following the pointer over the client window
    bool positionShown = false; // the globe pointer is set and the calculator shows a position
    int32_t lastLongitude = NO_VALUE, lastLatitude = NO_VALUE; // last shown in the calculator
};
Tracking tracking;

// The pop-up menu opens this many pels left of and below the pointer.
constexpr int32_t kPopUpOffset = 8;

// The arrow pointer; when a position was shown, the calculator's mouse
// fields are emptied and the last position forgotten.
void ClearPosition() {
    WsSetPointer(WsPointerShape::Arrow);
    if (!tracking.positionShown) return;
    tracking.positionShown = false;
    CalculatorShowPosition("", "");
    tracking.lastLongitude = tracking.lastLatitude = NO_VALUE;
}

// The pointer over the globe: the cross-hair when CROSSHAIR is on.
void SetGlobePointer() {
    WsSetPointer(displaySettings.CROSSHAIR ? WsPointerShape::CrossHair : WsPointerShape::Arrow);
    tracking.positionShown = true;
}

// The position in the calculator's mouse fields, when it changed.
void ShowPosition(int32_t longitude, int32_t latitude) {
    if (longitude == tracking.lastLongitude && latitude == tracking.lastLatitude) return;
    std::string lonText, latText;
    FormatLatLon(longitude, latitude, lonText, latText);
    CalculatorShowPosition(lonText.c_str(), latText.c_str());
    tracking.lastLongitude = longitude;
    tracking.lastLatitude = latitude;
}

// The pointer at client pel (x, y), tracking already on. Returns whether it
// is over the globe.
bool FollowPointer(int32_t x, int32_t y) {
    int32_t longitude, latitude;
    if (PEL2LL(x, y, longitude, latitude) != 0) {
        ClearPosition();
        return false;
    }
    SetGlobePointer();
    if (displaySettings.showCalculator) ShowPosition(longitude, latitude);
    return true;
}

// A click in desktop mode asks whether to leave it.
void AskToLeaveDesktop() {
    UpdateTimer(false, TimerReason::Fast);
    const WsAnswer answer =
        WsQuestion("Terrova leaving desktop", "Would you like to remove Terrova from the desktop?",
                   WsQuestionButtons::OkCancel, BoxIcon::Warning);
    if (answer == WsAnswer::Ok)
        LeaveDesktopMode();
    else
        UpdateTimer(true, TimerReason::Fast);
}

} // namespace

intptr_t OnButtonDown(int button, int32_t x, int32_t y) {
    if (displaySettings.DESKTOP) {
        AskToLeaveDesktop();
        return 0;
    }
    const bool wasActive = displaySettings.ACTIVE != 0;
    WsFrameAction(WsFrameOp::Activate);
    int32_t longitude = 0, latitude = 0;
    const bool onGlobe = PEL2LL(x, y, longitude, latitude) == 0;
    if (button == 1) {
        if (!wasActive) return 1; // the click only activated the window
        if (!onGlobe)
            WsAlarm(WsAlarmKind::Warning);
        else
            CalculatorSelectPoint(longitude, latitude);
        return 1;
    }
    if (!onGlobe) {
        WsPopUpMenu(x - kPopUpOffset, y - kPopUpOffset);
    } else if (!wasActive) {
        WsAlarm(WsAlarmKind::Warning);
    } else if (displaySettings.mouseButton2) {
        SetViewCentre(latitude, longitude);
    }
    return 1;
}

intptr_t OnButton1DoubleClick(int32_t x, int32_t y) {
    CalculatorFixedPoint(x, y);
    return 0;
}

intptr_t OnMouseMove(int32_t x, int32_t y) {
    if (displaySettings.DESKTOP) return 1;
    if (!tracking.on) {
        tracking.on = true;
        UpdateTimer(true, TimerReason::Fast);
    }
    return FollowPointer(x, y) ? 0 : 1;
}

void FastTimerTick() {
    if (!TimerReasonOn(TimerReason::Fast)) return;
    if (tracking.on) {
        WsPointerInfo pointer;
        int32_t width, height;
        WsClientSize(width, height);
        if (WsQueryPointer(pointer) != 0 || !pointer.overFrame || pointer.clientX < 0 ||
            pointer.clientY < 0 || pointer.clientX >= width || pointer.clientY >= height) {
            StopPointerTracking();
            return;
        }
        FollowPointer(pointer.clientX, pointer.clientY);
        return;
    }
    if (!displaySettings.DESKTOP) {
        // Nothing holds the fast reason: no window of ours is lowered for it.
        if (displaySettings.DIAG) DiagPrint("**Fast timer without mouse/desktop\n");
        return;
    }
    KeepAtBottom();
}

void StopPointerTracking() {
    if (!tracking.on) return;
    UpdateTimer(false, TimerReason::Fast);
    tracking.on = false;
    ClearPosition();
}

bool PointerTracking() {
    return tracking.on;
}

void ResetMouse() {
    tracking = Tracking{};
}
