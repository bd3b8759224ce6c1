// The command dialog (900): a modeless dialog where the user types one
// command of the command language or the name of a macro, handed to the
// command thread; a history of the commands typed, recalled with Up and Down;
// the "Redraw after" and "Macros" switches; the status line; and the Halt
// Macro button shown while a macro runs.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialog_view.h"

// Control ids.
constexpr int32_t kCommandStatus = 904;
constexpr int32_t kCommandEntry = 901;
constexpr int32_t kRedrawAfterBox = 902;
constexpr int32_t kMacrosBox = 903;
constexpr int32_t kCommandOk = 1;
constexpr int32_t kCommandCancel = 2;
constexpr int32_t kHaltMacroButton = 905;

// Creates the dialog hidden and busy ("Startup command running...", input
// disabled until the first CommandDialogDone), the entry field holding
// pendingCommand, the boxes showing the two switches. 0, or -1 when the view
// cannot.
int CreateCommandDialog();

// The dialog procedure (see dialog_view.h).
int CommandDialogEvent(int32_t control, DialogEventKind kind, int32_t index);

// Busy: input disabled, "Running command..." (a command handed over).
void CommandDialogBusy();
// UM_COMMANDDONE: the entry emptied, "Please enter a command:", input
// enabled; with "Redraw after" on, UM_REDRAW posted to the client window.
// Nothing while the dialog was never created (a program without dialogs).
void CommandDialogDone();
// UM_MACROSTART / UM_MACROEND, as the client window handles them for the
// dialog: the status line, "Halt macro" in the menus and the Halt Macro button.
void CommandDialogMacroStarted();
void CommandDialogMacroEnded();

// Esc in the main window: the focus in the entry field and the dialog shown.
void ShowCommandDialog();
// Hides the dialog (Cancel, minimize and maximize, desktop mode).
void HideCommandDialogWindow();

// The history, newest first, and the two switches (tests).
std::vector<std::string> CommandHistory();
bool RedrawAfterCommands();
bool MacrosFromCommandDialog();
// Empties the history, sets both switches on and forgets the dialog (tests).
void ResetCommandDialog();
