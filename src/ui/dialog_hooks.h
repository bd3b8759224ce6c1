// The window procedure's entry points into the position/distance calculator,
// the time-zone dialog and the command dialog. Those dialogs come later; until
// then each entry point keeps only the state that the rest of the program
// reads (the showCalculator switch and its check mark) and counts its calls,
// so that the window procedure's use of them can be tested.
//
// Window thread only.
#pragma once

#include <cstdint>

// Calculator.
// Shows (on) or hides (off) the calculator: showCalculator := on, check mark
// of "Show ~position/distance calculator" to match.
void ShowCalculator(bool on);
// Button 1 on the globe of an active window selects the point at (longitude,
// latitude), millidegrees.
void CalculatorSelectPoint(int32_t longitude, int32_t latitude);
// Button 1 double click at client pel (x, y): the calculator's fixed point.
void CalculatorFixedPoint(int32_t x, int32_t y);
// The pointer's position over the globe for the calculator's mouse-position
// fields (formatted texts), or an empty pair to clear them.
void CalculatorShowPosition(const char *longitudeText, const char *latitudeText);
// UM_CALCRESET, UM_CALCTRACK, UM_CALCHIDE.
void OnCalculatorMessage(uint32_t msg, intptr_t p1, intptr_t p2);

// Time-zone dialog: UM_TIMEZONE with the lighting item that asked for it, or 0.
void OnTimeZoneMessage(int32_t lightingItem);

// Command dialog.
// Esc (command 900): focus its entry field and show it.
void FocusCommandDialog();
// Hide it (minimize/maximize, desktop mode, a macro from the file dialog).
void HideCommandDialog();
// A command was handed over from outside the dialog: it shows "Running command...".
void CommandDialogRunning();

// What the entry points were asked, for tests.
struct DialogHookCounts {
    int32_t selectPoint = 0, fixedPoint = 0, showPosition = 0, clearPosition = 0;
    int32_t calculatorMessages = 0, timeZone = 0, lastTimeZoneItem = -1;
    int32_t focusCommandDialog = 0, hideCommandDialog = 0, commandDialogRunning = 0;
    int32_t lastLongitude = 0, lastLatitude = 0;
};
DialogHookCounts DialogHookSnapshot();
void ResetDialogHooks();
