// The command dialog (see command_dialog.h).
#include "dialogs/command_dialog.h"

#include <cstdio>
#include <iterator>
#include <list>
#include <new>

#include "diag/diag_print.h"
#include "macros/command_thread.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "model/values.h"
#include "platform/window_system.h"
#include "runtime/messages.h"

namespace {

// Submit reads at most this many characters of the entry field, the same as the entry's limit of
// 200 in the dialog table; the "macro " prefix (6 characters) plus kMacroLineLimit also comes to
// 200.
constexpr std::size_t kEntryLimit = 200;
// "macro " and at most this much of the typed line fill the command buffer.
constexpr std::size_t kMacroLineLimit = 194;

// Window thread only. The history holds no two texts equal without regard
// to case; the cursor is the entry the next Up shows.
struct CommandDialogState {
    // Only CreateCommandDialog sets this, and CommandDialogDone does nothing while it is false, so
    // no UM_REDRAW is posted then.
    bool created = false; // programs without a dialog view have none
    // Both switches start on, are written into the check boxes at creation and follow them on each
    // Toggled event.
    bool redrawAfter = true;
    bool macros = true;
    std::list<std::string> history; // newest first
    // Starts at end() of the empty list; each Remember moves it to the newest entry, and Recall
    // reads through it only when the history is not empty.
    std::list<std::string>::iterator cursor = history.end();
};
CommandDialogState dialog;

void SetStatus(std::string_view text) {
    ViewSetText(kCommandDialog, kCommandStatus, text);
}

void EnableInput(bool enabled) {
    ViewEnable(kCommandDialog, kCommandOk, enabled);
    ViewEnable(kCommandDialog, kCommandEntry, enabled);
}

void FocusEntry() {
    ViewFocus(kCommandDialog, kCommandEntry);
}

// The newest entry, older duplicates (without regard to case) removed.
void Remember(const std::string &text) {
    // When the entry cannot be stored, the history and cursor stay as they were, and Submit still
    // forms and runs the command.
    try {
        dialog.history.push_front(text);
    } catch (const std::bad_alloc &) {
        DiagPrint("Out of memory for command history\n");
        return;
    }
    // Starts after the new front entry so it is not removed itself; e.g. history "Draw", "zoom"
    // and a typed "DRAW" leave "DRAW", "zoom".
    for (auto entry = std::next(dialog.history.begin()); entry != dialog.history.end();) {
        if (SameWord(*entry, text))
            entry = dialog.history.erase(entry);
        else
            ++entry;
    }
    dialog.cursor = dialog.history.begin();
}

// With Macros on, a line whose first word (".trv" added when it holds no
// point) names a readable file runs as that macro with the rest as arguments.
void FormPendingCommand(const std::string &text) {
    SetPendingCommand(text);
    if (!dialog.macros) return;
    std::string line = text;
    std::string file = NextWord(line);
    if (file.empty() || AddDefaultExtension(file, "trv") < 0) return;
    // Opening for reading only checks that the file can be read; it is closed at once.
    std::FILE *probe = std::fopen(file.c_str(), "r");
    if (probe == nullptr) return;
    std::fclose(probe);
    // The whole typed line follows "macro ", not the file name with its extension: "tour 5" with
    // tour.trv readable becomes "macro tour 5".
    SetPendingCommand("macro " + text.substr(0, kMacroLineLimit));
}

void Submit() {
    const std::string text = ViewText(kCommandDialog, kCommandEntry).substr(0, kEntryLimit);
    Remember(text);
    FormPendingCommand(text);
    // The pending command is set and input disabled before UM_RUNCOMMAND is posted, so both are in
    // place when that message is handled.
    CommandDialogBusy();
    FocusEntry();
    WsPostMessage(UM_RUNCOMMAND, 0, 0);
}

// Up shows the cursor's entry and then moves it one older, wrapping to the newest; Down first
// moves it one newer, wrapping to the oldest, then shows it. With history A, B, C after a
// Remember: Up shows A, Up shows B, then Down shows B again.
void Recall(bool up) {
    if (dialog.history.empty()) return;
    if (up) {
        ViewSetText(kCommandDialog, kCommandEntry, *dialog.cursor);
        FocusEntry();
        if (++dialog.cursor == dialog.history.end()) dialog.cursor = dialog.history.begin();
        return;
    }
    if (dialog.cursor == dialog.history.begin())
        dialog.cursor = std::prev(dialog.history.end());
    else
        --dialog.cursor;
    ViewSetText(kCommandDialog, kCommandEntry, *dialog.cursor);
    FocusEntry();
}

} // namespace

int CreateCommandDialog() {
    if (ViewCreate(kCommandDialog) != 0) return -1;
    dialog.created = true;
    ViewSetText(kCommandDialog, kCommandEntry, pendingCommand);
    EnableInput(false);
    ViewSetChecked(kCommandDialog, kRedrawAfterBox, dialog.redrawAfter);
    ViewSetChecked(kCommandDialog, kMacrosBox, dialog.macros);
    return 0;
}

// Every path returns 0; the index is unused, and Toggled from any other control changes nothing
// and leaves the focus where it is.
int CommandDialogEvent(int32_t control, DialogEventKind kind, int32_t) {
    switch (kind) {
    case DialogEventKind::Toggled:
        if (control == kRedrawAfterBox)
            dialog.redrawAfter = ViewChecked(kCommandDialog, kRedrawAfterBox);
        else if (control == kMacrosBox)
            dialog.macros = ViewChecked(kCommandDialog, kMacrosBox);
        else
            return 0;
        FocusEntry();
        return 0;
    case DialogEventKind::Command:
        if (control == kCommandCancel) {
            HideCommandDialogWindow();
        } else if (control == kHaltMacroButton) {
            FocusEntry();
            WsPostMessage(UM_HALT, 0, 0);
        } else {
            // Any other push button (in the table only OK, id 1) submits the entry.
            Submit();
        }
        return 0;
    case DialogEventKind::Close:
        HideCommandDialogWindow();
        return 0;
    case DialogEventKind::KeyUp:
    case DialogEventKind::KeyDown:
        Recall(kind == DialogEventKind::KeyUp);
        return 0;
    default:
        return 0;
    }
}

void CommandDialogBusy() {
    EnableInput(false);
    SetStatus("Running command...");
}

void CommandDialogDone() {
    if (!dialog.created) return; // no dialog, no redraw after its commands
    ViewSetText(kCommandDialog, kCommandEntry, "");
    SetStatus("Please enter a command:");
    EnableInput(true);
    if (dialog.redrawAfter) WsPostMessage(UM_REDRAW, 0, 0);
}

void CommandDialogMacroStarted() {
    SetStatus("Running macro...");
    EnableMenuItem(kHaltMacroItem, true);
    ViewShowControl(kCommandDialog, kHaltMacroButton, true);
}

void CommandDialogMacroEnded() {
    ViewShowControl(kCommandDialog, kHaltMacroButton, false);
    EnableMenuItem(kHaltMacroItem, false);
    SetStatus("");
}

void ShowCommandDialog() {
    FocusEntry();
    ViewShowDialog(kCommandDialog, true);
}

void HideCommandDialogWindow() {
    ViewDismiss(kCommandDialog);
}

std::vector<std::string> CommandHistory() {
    return {dialog.history.begin(), dialog.history.end()};
}

bool RedrawAfterCommands() {
    return dialog.redrawAfter;
}

bool MacrosFromCommandDialog() {
    return dialog.macros;
}

void ResetCommandDialog() {
    dialog.created = false;
    dialog.history.clear();
    dialog.cursor = dialog.history.end();
    dialog.redrawAfter = true;
    dialog.macros = true;
}
