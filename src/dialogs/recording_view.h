// A dialog view kept in memory: the state every control of every created
// dialog would show, and a user who types and clicks. For tests, and for
// programs that run the dialog procedures without windows.
//
// Window thread only (the thread that drives the procedures).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_view.h"

// The operations table to give SetDialogView.
const DialogViewOps *RecordingDialogView();

// Forgets every dialog (tests).
void RecordingReset();

struct RecordedControl {
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool shown = true; // as the procedure asked; kNeverVisible controls are never shown
    std::vector<std::string> items;
};

struct RecordedDialog {
    bool created = false;
    bool shown = false;
    int32_t dismissCount = 0;
    int32_t defaultButton = 0; // control id, 0 for none
    int32_t focus = 0;         // control id, 0 for none
    int32_t x = 0, y = 0;      // lower-left corner on the screen
    std::map<int32_t, RecordedControl> controls;
};

// The state of a dialog (a default record when it was never created) and of
// one of its controls.
RecordedDialog RecordedDialogState(int32_t dialog);
RecordedControl RecordedControlState(int32_t dialog, int32_t control);

// The user. Each acts only on a created, shown dialog and an enabled,
// visible control of the right kind, and returns the procedure's result, or
// -1 when nothing happened.
// Types `text` into an entry field (replacing it; cut to the field's limit).
int UserType(int32_t dialog, int32_t control, std::string_view text);
// Presses a push button (Command), toggles a check box or selects a radio
// button (Toggled).
int UserClick(int32_t dialog, int32_t control);
// Selects list entry `index` (ListSelect, then ListEnter when `enter`).
int UserChoose(int32_t dialog, int32_t control, int32_t index, bool enter = false);
// Presses Up or Down, closes the dialog, or activates it.
int UserEvent(int32_t dialog, DialogEventKind kind);
