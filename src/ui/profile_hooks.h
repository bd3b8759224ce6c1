// Saving and restoring the settings and the window position in the user's
// profile (profile/profile_store.h), as start-up, the menus and the close
// path call it: the settings string under "Settings", the position string
// ("X Y WIDTH HEIGHT CALCX CALCY CMDX CMDY", screen pels from the lower-left
// corner: the frame, then the calculator's and the command dialog's lower-left
// corners) under "Position", and "MIN", "MAX" or "RESTORE" under "WinState",
// all in the group named by SETNAME.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window_system.h"

// Writes the window state when it changed, and, unless the frame is
// minimized or maximized, the position string when it changed ("Save
// wind~ows", the close path).
void SaveWindows();
// Writes the settings string and, when written, makes it the saved settings
// ("S~ave settings", the close path).
void SaveSettings();
// Applies the saved position string, places the frame there (shown and
// active), moves the two dialogs to their positions and asks for a redraw
// ("Restore w~indows").
void RestoreWindows();

// Applies every valid word of a position string (magnitude below 32000) to
// the window position and the dialog positions, in order; moves nothing.
void ApplyPosition(std::string_view text);

// Start-up, before the client size is taken: the window position becomes
// the shell's default and the dialogs' 8, 8; then the profile's "Position"
// (at most 59 characters) is applied and kept as the saved position, and
// "WinState" (at most 7) kept as the saved window state.
void ReadStartupWindow();
// The frame rectangle of the window position.
WsRect WindowPositionRect();
// Once the loop runs: places the frame at the window position and shows it,
// minimized or maximized as the saved window state says (the program's icon
// set first unless minimized); moves the two dialogs to their positions.
void PlaceWindowAtStart();
void MoveDialogsToPositions();

// The settings strings the restore items apply: the start-up defaults and
// the settings last saved. Start-up records both.
void RecordDefaultSettings(const std::string &settings);
void RecordSavedSettings(const std::string &settings);
std::string DefaultSettingsString();
std::string SavedSettingsString();
// The position and window-state strings as last read or saved.
std::string SavedPositionString();
std::string SavedWinStateString();

// How often each save was asked for, in order of the calls ("W" SaveWindows,
// "S" SaveSettings, "R" RestoreWindows), for tests.
std::string ProfileHookLog();
// Forgets the log and every recorded string; the positions go back to 0
// (frame) and 8, 8 (dialogs).
void ResetProfileHooks();
