// The dialogs' entry points as the window procedure calls them (see
// dialog_hooks.h): the dialogs themselves come later.
#include "ui/dialog_hooks.h"

#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"

namespace {

// The one record every hook updates: DialogHookSnapshot returns a copy of it and ResetDialogHooks
// clears it, so tests see the calls made since the last reset.
DialogHookCounts counts; // window thread only

} // namespace

void ShowCalculator(bool on) {
    // Stored as 1 or 0, so the switch and the check mark set on the next line always agree.
    displaySettings.showCalculator = on ? 1 : 0;
    CheckMenuItem(kShowCalculatorItem, on);
}

void CalculatorSelectPoint(int32_t longitude, int32_t latitude) {
    counts.selectPoint++;
    counts.lastLongitude = longitude;
    counts.lastLatitude = latitude;
}

void CalculatorFixedPoint(int32_t, int32_t) {
    counts.fixedPoint++;
}

void CalculatorShowPosition(const char *longitudeText, const char *) {
    // An empty longitude text, which is what the mouse code passes when it clears the fields,
    // counts as a clear. The latitude text is never read.
    if (longitudeText[0] == '\0')
        counts.clearPosition++;
    else
        counts.showPosition++;
}

void OnCalculatorMessage(uint32_t, intptr_t, intptr_t) {
    counts.calculatorMessages++;
}

void OnTimeZoneMessage(int32_t lightingItem) {
    counts.timeZone++;
    counts.lastTimeZoneItem = lightingItem;
}

void FocusCommandDialog() {
    counts.focusCommandDialog++;
}

void HideCommandDialog() {
    counts.hideCommandDialog++;
}

void CommandDialogRunning() {
    counts.commandDialogRunning++;
}

DialogHookCounts DialogHookSnapshot() {
    return counts;
}

void ResetDialogHooks() {
    // Value-initializing restores the member defaults, so lastTimeZoneItem goes back to -1 and
    // every other field to 0.
    counts = DialogHookCounts{};
}
