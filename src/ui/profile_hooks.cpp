// Settings and window positions in the profile (see profile_hooks.h).
#include "ui/profile_hooks.h"

#include <array>
#include <cstdio>

#include "diag/diag_print.h"
#include "dialogs/dialog_view.h"
#include "model/display_settings.h"
#include "model/values.h"
#include "platform/no_value.h"
#include "profile/profile_store.h"
#include "runtime/redraw.h"
#include "settings/settings_string.h"
#include "ui/placement.h"

namespace {

constexpr std::size_t kPositionReadLimit = 59;
constexpr std::size_t kWinStateReadLimit = 7;
// Position words of this magnitude or more are ignored.
constexpr int32_t kPositionLimit = 32000;
constexpr int32_t kDefaultDialogPosition = 8;

// The window position: frame x, y, width, height, then the calculator's and
// the command dialog's x and y. Window thread only, as is everything here.
std::array<int32_t, 8> position = {0,
                                   0,
                                   0,
                                   0,
                                   kDefaultDialogPosition,
                                   kDefaultDialogPosition,
                                   kDefaultDialogPosition,
                                   kDefaultDialogPosition};
std::string defaultSettings, savedSettings, savedPosition, savedWinState;
std::string log;

std::string ProfileName() {
    return displaySettings.SETNAME.Get();
}

// A dialog's lower-left corner: from the view, or the position last applied.
void DialogCorner(int32_t dialog, std::size_t slot, int32_t &x, int32_t &y) {
    if (ViewPosition(dialog, x, y) == 0) return;
    x = position[slot];
    y = position[slot + 1];
}

} // namespace

void SaveWindows() {
    log += 'W';
    const WsFrameState state = FrameState();
    const char *stateText = state == kFrameMinimized   ? "MIN"
                            : state == kFrameMaximized ? "MAX"
                                                       : "RESTORE";
    if (!SameWord(stateText, savedWinState)) {
        if (ProfileWrite(ProfileFile::User, ProfileName(), "WinState", stateText) == 0 &&
            displaySettings.DIAG)
            DiagPrint("Window State string '%s' saved\n", stateText);
        savedWinState = stateText;
    }
    if (state != kFrameNormal) {
        if (displaySettings.DIAG) DiagPrint("Max/min: position not saved\n");
        return;
    }
    WsRect frame;
    if (WsFrameRect(frame) != 0) return;
    int32_t calcX, calcY, commandX, commandY;
    DialogCorner(kCalculatorDialog, 4, calcX, calcY);
    DialogCorner(kCommandDialog, 6, commandX, commandY);
    char text[128];
    std::snprintf(text, sizeof text, "%i %i %i %i %i %i %i %i", static_cast<int>(frame.left),
                  static_cast<int>(frame.bottom), static_cast<int>(frame.right - frame.left),
                  static_cast<int>(frame.top - frame.bottom), static_cast<int>(calcX),
                  static_cast<int>(calcY), static_cast<int>(commandX), static_cast<int>(commandY));
    if (savedPosition == text) return;
    if (ProfileWrite(ProfileFile::User, ProfileName(), "Position", text) == 0 &&
        displaySettings.DIAG)
        DiagPrint("Position string '%s' saved\n", text);
    savedPosition = text;
}

void SaveSettings() {
    log += 'S';
    const std::string settings = EncodeSettings();
    if (ProfileWrite(ProfileFile::User, ProfileName(), "Settings", settings) != 0) return;
    if (displaySettings.DIAG) DiagPrint("Set string '%s' saved\n", settings.c_str());
    savedSettings = settings;
}

void RestoreWindows() {
    log += 'R';
    ApplyPosition(savedPosition);
    WsPlaceFrame(WindowPositionRect());
    WsFrameAction(WsFrameOp::Activate);
    MoveDialogsToPositions();
    RequestRedraw();
}

void ApplyPosition(std::string_view text) {
    std::string line(text);
    for (int32_t &slot : position) {
        const int32_t value = ParseInteger(NextWord(line));
        if (value != NO_VALUE && value > -kPositionLimit && value < kPositionLimit) slot = value;
    }
}

void ReadStartupWindow() {
    WsRect frame;
    if (WsDefaultPlacement(frame) == 0)
        position = {frame.left,
                    frame.bottom,
                    frame.right - frame.left,
                    frame.top - frame.bottom,
                    kDefaultDialogPosition,
                    kDefaultDialogPosition,
                    kDefaultDialogPosition,
                    kDefaultDialogPosition};
    std::array<char, kPositionReadLimit + 1> text;
    ProfileRead(ProfileFile::User, ProfileName(), "Position", text);
    ApplyPosition(text.data());
    savedPosition = text.data();
    std::array<char, kWinStateReadLimit + 1> state;
    ProfileRead(ProfileFile::User, ProfileName(), "WinState", state);
    savedWinState = state.data();
}

WsRect WindowPositionRect() {
    return {position[0], position[1], position[0] + position[2], position[1] + position[3]};
}

void PlaceWindowAtStart() {
    WsPlaceFrame(WindowPositionRect());
    if (SameWord(savedWinState, "MIN")) {
        WsFrameAction(WsFrameOp::Minimize); // a minimized frame has no icon
        WsFrameAction(WsFrameOp::Show);
    } else {
        WsSetFrameIcon(true);
        WsFrameAction(SameWord(savedWinState, "MAX") ? WsFrameOp::Maximize : WsFrameOp::Show);
    }
    MoveDialogsToPositions();
}

void MoveDialogsToPositions() {
    ViewMove(kCalculatorDialog, position[4], position[5]);
    ViewMove(kCommandDialog, position[6], position[7]);
}

void RecordDefaultSettings(const std::string &settings) {
    defaultSettings = settings;
}

void RecordSavedSettings(const std::string &settings) {
    savedSettings = settings;
}

std::string DefaultSettingsString() {
    return defaultSettings;
}

std::string SavedSettingsString() {
    return savedSettings;
}

std::string SavedPositionString() {
    return savedPosition;
}

std::string SavedWinStateString() {
    return savedWinState;
}

std::string ProfileHookLog() {
    return log;
}

void ResetProfileHooks() {
    log.clear();
    defaultSettings.clear();
    savedSettings.clear();
    savedPosition.clear();
    savedWinState.clear();
    position = {0,
                0,
                0,
                0,
                kDefaultDialogPosition,
                kDefaultDialogPosition,
                kDefaultDialogPosition,
                kDefaultDialogPosition};
}
