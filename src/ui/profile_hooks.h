// Saving and restoring the settings and the window position in the user's
// profile, as the menus and the close path call it. The profile store comes
// later: until then the saves write nothing and count their calls, and the
// restores apply the strings recorded in this run.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>

// Writes the window state and position to the profile (close path, "Save
// wind~ows").
void SaveWindows();
// Writes the settings string to the profile and makes it the saved settings
// (close path, "S~ave settings").
void SaveSettings();
// Places the frame at the saved window position ("Restore w~indows").
void RestoreWindows();

// The settings strings the restore items apply: the start-up defaults and
// the settings last saved. Start-up records both.
void RecordDefaultSettings(const std::string &settings);
void RecordSavedSettings(const std::string &settings);
std::string DefaultSettingsString();
std::string SavedSettingsString();

// How often each save was asked for, in order of the calls ("W" SaveWindows,
// "S" SaveSettings, "R" RestoreWindows), for tests.
std::string ProfileHookLog();
void ResetProfileHooks();
