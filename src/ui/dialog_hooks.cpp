// The dialogs' entry points as the window procedure calls them (see
// dialog_hooks.h).
#include "ui/dialog_hooks.h"

#include "dialogs/calculator.h"
#include "dialogs/command_dialog.h"
#include "dialogs/time_zone_dialog.h"
#include "model/display_settings.h"
#include "runtime/messages.h"

namespace {

DialogHookCounts counts; // window thread only

} // namespace

int CreateModelessDialogs() {
    const int calculator = CreateCalculator();
    const int command = CreateCommandDialog();
    return calculator == 0 && command == 0 ? 0 : -1;
}

void ShowCalculator(bool on) {
    ShowCalculatorDialog(on);
}

void CalculatorSelectPoint(int32_t longitude, int32_t latitude) {
    counts.selectPoint++;
    counts.lastLongitude = longitude;
    counts.lastLatitude = latitude;
    CalculatorSelectPointAt(longitude, latitude);
}

void CalculatorFixedPoint(int32_t, int32_t) {
    counts.fixedPoint++;
    if (displaySettings.DESKTOP) return; // the click asked to leave desktop mode
    CalculatorSetBasePoint();
}

void CalculatorShowPosition(const char *longitudeText, const char *latitudeText) {
    if (longitudeText[0] == '\0')
        counts.clearPosition++;
    else
        counts.showPosition++;
    CalculatorMousePosition(longitudeText, latitudeText);
}

void OnCalculatorMessage(uint32_t msg, intptr_t, intptr_t) {
    counts.calculatorMessages++;
    if (msg == UM_CALCRESET) CalculatorReset();
    if (msg == UM_CALCTRACK) CalculatorTrack();
    if (msg == UM_CALCHIDE) CalculatorHide();
}

void OnTimeZoneMessage(int32_t lightingItem) {
    counts.timeZone++;
    counts.lastTimeZoneItem = lightingItem;
    RunTimeZoneDialog(lightingItem);
}

void FocusCommandDialog() {
    counts.focusCommandDialog++;
    ShowCommandDialog();
}

void HideCommandDialog() {
    counts.hideCommandDialog++;
    HideCommandDialogWindow();
}

void CommandDialogRunning() {
    counts.commandDialogRunning++;
    CommandDialogBusy();
}

void CommandDialogReady() {
    counts.commandDialogReady++;
    CommandDialogDone();
}

void CommandDialogMacro(bool running) {
    if (running)
        CommandDialogMacroStarted();
    else
        CommandDialogMacroEnded();
}

DialogHookCounts DialogHookSnapshot() {
    return counts;
}

void ResetDialogHooks() {
    counts = DialogHookCounts{};
}
