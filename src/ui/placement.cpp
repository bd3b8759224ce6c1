// Window placement and desktop mode (see placement.h).
#include "ui/placement.h"

#include <algorithm>

#include "diag/diag_print.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "platform/window_system.h"
#include "runtime/redraw.h"
#include "ui/dialog_hooks.h"
#include "ui/mouse.h"

namespace {

// The largest globe radius the window is squared to: 2 x 511 + 1 = 1023 pels.
constexpr int32_t kLargestSquareRadius = 511;

// The top-level menus that desktop mode disables.
constexpr int32_t kTopLevelMenus[] = {kOptionsMenuId, kViewsMenuId, kLightingMenuId, kHelpMenuId};

// Gives the frame the client area `client` (screen pels) and shows it.
void PlaceClientArea(const WsRect &client) {
    WsRect frame;
    // When WsFrameForClient gives a nonzero result, the frame is neither placed nor shown.
    if (WsFrameForClient(client, frame) != 0) return;
    WsPlaceFrame(frame);
    WsFrameAction(WsFrameOp::Show);
}

void EnableTopLevelMenus(bool enabled) {
    for (int32_t id : kTopLevelMenus)
        EnableMenuItem(id, enabled);
}

} // namespace

void MakeSquare() {
    // Worked example: a 300 x 200 client area gives smaller 200, radius 99 and side 199. A 2000 x
    // 1500 area gives radius 749, capped to 511, so the side is 1023.
    const int32_t smaller =
        std::min<int32_t>(displaySettings.clientWidth, displaySettings.clientHeight);
    // Even and odd sides round down to the same odd square: 200 and 199 both give radius 99, so
    // the side is always odd.
    const int32_t radius = std::min((smaller - 1) / 2, kLargestSquareRadius);
    const int32_t side = 2 * radius + 1;
    int32_t width, height;
    WsClientSize(width, height);
    // dx and dy are what the client area must gain, and they are negative when it shrinks. For 300
    // x 200: dx = -101, dy = -1.
    const int32_t dx = side - width;
    const int32_t dy = side - height;
    // A client area that is already the square makes no window-system call at all.
    if (dx == 0 && dy == 0) return;
    WsRect frame;
    // If the frame rectangle cannot be read, the size stays as it is.
    if (WsFrameRect(frame) != 0) return;
    // Counting from the bottom, the top edge stays where it is when the
    // bottom edge moves down by the height gained.
    WsPlaceFrame({frame.left, frame.bottom - dy, frame.right + dx, frame.top});
}

void MakeFullScreen() {
    // The calculator is hidden before the screen size is read, so it stays hidden even when that
    // read fails.
    ShowCalculator(false);
    int32_t width, height;
    if (WsScreenSize(width, height) != 0) return;
    // The client area starts at the screen origin, so the frame's decorations lie outside the
    // screen.
    PlaceClientArea({0, 0, width, height});
    // Reached whenever the screen size was read, even if PlaceClientArea itself placed nothing.
    WsSetFrameIcon(true);
}

void MakeQuarterScreen() {
    ShowCalculator(false);
    int32_t width, height;
    if (WsScreenSize(width, height) != 0) return;
    // Integer quarters: for 1280 x 1024 the client area is 320..960 by 256..768, that is 640 x
    // 512. An odd width such as 1281 gives 320..961, which is 641 wide.
    PlaceClientArea({width / 4, height / 4, width - width / 4, height - height / 4});
}

void OnMinMaxFrame(intptr_t state) {
    // For both states "Save windows" is disabled and the dialogs are hidden. The icon is shown
    // only when maximized. Any other state re-enables the item and shows the icon.
    if (state == kFrameMinimized || state == kFrameMaximized) {
        if (displaySettings.DIAG) DiagPrint("Min/maximizing...\n");
        EnableMenuItem(kSaveWindowsItem, false);
        HideCommandDialog();
        // The calculator is not shown again when the frame is restored.
        if (displaySettings.showCalculator) ShowCalculator(false);
        WsSetFrameIcon(state == kFrameMaximized);
        return;
    }
    EnableMenuItem(kSaveWindowsItem, true);
    WsSetFrameIcon(true);
}

void EnterDesktopMode() {
    // The four top-level menus are disabled and tracking stops before the frame sinks. The fast
    // timer reason then drives KeepAtBottom.
    EnableTopLevelMenus(false);
    StopPointerTracking();
    if (displaySettings.showCalculator) ShowCalculator(false);
    HideCommandDialog();
    CheckMenuItem(kMakeDesktopItem, true);
    WsFrameAction(WsFrameOp::ToBottom);
    WsFrameAction(WsFrameOp::KeepBelow);
    UpdateTimer(true, TimerReason::Fast);
}

void KeepAtBottom() {
    // An inactive frame with no other window below it is left alone, so ticks in that state make
    // no call.
    if (displaySettings.ACTIVE || WsWindowBelow() == WsBelow::Other)
        WsFrameAction(WsFrameOp::ToBottom);
}

void LeaveDesktopMode() {
    UpdateTimer(false, TimerReason::Fast);
    StopPointerTracking();
    displaySettings.DESKTOP = 0;
    CheckMenuItem(kMakeDesktopItem, false);
    EnableTopLevelMenus(true);
    // Undoes the KeepBelow set by EnterDesktopMode.
    WsFrameAction(WsFrameOp::NoKeepBelow);
    int32_t screenWidth, screenHeight, width, height;
    WsScreenSize(screenWidth, screenHeight);
    WsClientSize(width, height);
    WsRect frame;
    // The shell's default place is used only when the client area covers the screen in both
    // directions, as after MakeFullScreen, and only when that place can be read.
    if (width >= screenWidth && height >= screenHeight && WsDefaultPlacement(frame) == 0)
        WsPlaceFrame(frame);
    WsFrameAction(WsFrameOp::Activate);
}
