// The profile hooks (see profile_hooks.h): the profile store comes later.
#include "ui/profile_hooks.h"

namespace {

// Window thread only.
std::string defaultSettings;
// One letter is appended per call, so tests compare the order of calls as a string such as "SWR".
std::string savedSettings;
std::string log;

} // namespace

void SaveWindows() {
    log += 'W';
}

void SaveSettings() {
    log += 'S';
}

void RestoreWindows() {
    log += 'R';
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

std::string ProfileHookLog() {
    return log;
}

// Clears the log and both recorded strings, so each test starts from empty strings.
void ResetProfileHooks() {
    log.clear();
    defaultSettings.clear();
    savedSettings.clear();
}
