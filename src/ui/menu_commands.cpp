// The menu command table and its actions (see menu_commands.h).
#include "ui/menu_commands.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "macros/command_thread.h"
#include "macros/macro_command.h"
#include "menus/menu_items.h"
#include "menus/refresh_interval.h"
#include "model/display_settings.h"
#include "platform/no_value.h"
#include "platform/window_system.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "settings/settings_string.h"
#include "settings/settings_table.h"
#include "ui/dialog_hooks.h"
#include "ui/placement.h"
#include "ui/profile_hooks.h"

namespace {

// ---- The procedures of the Procedure rows ----

void HaltMacro() {
    if (displaySettings.DIAG) DiagPrint("Got ID_HALTMAC\n");
    // Only posts UM_HALT; the macro stops wherever that message is handled.
    WsPostMessage(UM_HALT, 0, 0);
}

void ToggleCalculator() {
    // Goes through ShowCalculator, so the check mark follows the flipped switch.
    ShowCalculator(!displaySettings.showCalculator);
}

void ToggleMenuBar() {
    ShowMenuBar(!displaySettings.useMenuBar);
}

void AskTimeZone() {
    WsPostMessage(UM_TIMEZONE, 0, 0);
}

void RestoreSettings() {
    // ApplySettings takes the whole settings string. SyncMenuChecks then brings the check marks
    // into line with the applied values, and the table row for 143 asks for a redraw afterwards.
    ApplySettings(SavedSettingsString());
    SyncMenuChecks();
}

void ResetSettingsToDefaults() {
    ApplySettings(DefaultSettingsString());
    SyncMenuChecks();
}

void Close() {
    // Closing goes through a posted WM_CLOSE, so the window procedure's usual close handling runs.
    WsPostMessage(WM_CLOSE, 0, 0);
}

void SnapToEquator() {
    // SetViewCentre takes the latitude first: this sets latitude 0 and keeps the current
    // longitude.
    SetViewCentre(0, displaySettings.VIEWLON);
}

void SnapToGreenwich() {
    // Keeps the current latitude and sets longitude 0.
    SetViewCentre(displaySettings.VIEWLAT, 0);
}

void ToggleMouseButton2() {
    // Flipped directly rather than through the interpreter. OnButtonDown reads this switch to
    // decide whether button 2 on the globe re-centres the view.
    displaySettings.mouseButton2 = displaySettings.mouseButton2 ? 0 : 1;
    CheckMenuItem(kMouseButton2Item, displaySettings.mouseButton2 != 0);
}

// ---- The table ----

using A = MenuAction;
using G = MenuGroup;
using D = DisplaySettings;

// Row builders. Each one fills only the fields its action reads and leaves the rest at
// MenuCommandRow's defaults: no redraw, a null procedure and the StandardView group.
constexpr MenuCommandRow Help(int32_t id) {
    return {.id = id, .action = A::Help};
}
// redraw defaults to false. Only the rows that restore settings or windows pass true.
constexpr MenuCommandRow Run(int32_t id, void (*procedure)(), bool redraw = false) {
    return {.id = id, .action = A::Procedure, .redraw = redraw, .procedure = procedure};
}
constexpr MenuCommandRow Command(int32_t id, const char *command, bool redraw) {
    return {.id = id, .action = A::Commands, .redraw = redraw, .commands = {command}};
}
constexpr MenuCommandRow Lighting(int32_t id, const char *command) {
    return {.id = id, .action = A::Lighting, .redraw = true, .commands = {command}};
}
// Example: row 221 has the format "set gridlon %i", the switch gridLon10 and the value 10.
// RunMenuCommand sends "set gridlon 0" when gridLon10 is on and "set gridlon 10" when it is off,
// so choosing the checked spacing turns that spacing off.
constexpr MenuCommandRow Spacing(int32_t id, const char *format, SwitchField D::*field,
                                 int32_t value) {
    return {.id = id,
            .action = A::GridSpacing,
            .redraw = true,
            .commands = {format},
            .gridSwitch = field,
            .value = value};
}
constexpr MenuCommandRow Choice(int32_t id, MenuGroup group, bool redraw = true) {
    return {.id = id, .action = A::GroupChoice, .redraw = redraw, .group = group};
}
constexpr MenuCommandRow View(int32_t id) {
    return {.id = id, .action = A::StandardView};
}

// Rows 231 and 230 are written out in full because they fill all four command slots. RunCommands
// stops at the first refused string and leaves the earlier ones applied.
constexpr MenuCommandRow kRows[] = {
    // Options
    Help(514),
    Run(kRunMacroItem, RunMacroDialog),
    Run(kHaltMacroItem, HaltMacro),
    Run(111, MakeSquare),
    Run(112, MakeFullScreen),
    Run(113, MakeQuarterScreen),
    Command(kMakeDesktopItem, "set desktop invert", false),
    Run(kShowCalculatorItem, ToggleCalculator),
    Command(kCrossHairItem, "set crosshair invert", false),
    Command(kLowPriorityItem, "set idledraw invert", false),
    Run(kUseMenuBarItem, ToggleMenuBar),
    Run(131, AskTimeZone),
    Help(522),
    Run(142, SaveSettings),
    Run(143, RestoreSettings, true),
    Run(144, ResetSettingsToDefaults, true),
    Run(kSaveWindowsItem, SaveWindows),
    Run(146, RestoreWindows, true),
    Run(147, Close),

    // Views
    Help(520),
    Help(518),
    Run(202, SnapToEquator),
    Run(203, SnapToGreenwich),
    Run(kMouseButton2Item, ToggleMouseButton2),

    // Grid line choices
    Help(524),
    {.id = 231,
     .action = A::Commands,
     .redraw = true,
     .commands = {"set gridlat 10", "set gridlon 10", "set gridpolar on", "set gridtropic on"}},
    {.id = 230,
     .action = A::Commands,
     .redraw = true,
     .commands = {"set gridlat 0", "set gridlon 0", "set gridpolar off", "set gridtropic off"}},
    Spacing(221, "set gridlon %i", &D::gridLon10, 10),
    Spacing(222, "set gridlon %i", &D::gridLon15, 15),
    Spacing(223, "set gridlon %i", &D::gridLon30, 30),
    Spacing(224, "set gridlat %i", &D::gridLat10, 10),
    Spacing(225, "set gridlat %i", &D::gridLat15, 15),
    Spacing(226, "set gridlat %i", &D::gridLat30, 30),
    Spacing(227, "set gridlat %i", &D::gridLat90, 90),
    Command(kGridPolarItem, "set gridpolar invert", true),
    Command(kGridTropicItem, "set gridtropic invert", true),

    // Lighting
    Help(516),
    Lighting(kSunlightItem, "set sunlight invert"),
    Lighting(kSpaceItem, "set space invert"),
    Lighting(kStarlightItem, "set starlight invert"),
    Command(kShadingItem, "set shading invert", true),
    Help(528),
    Help(534),
    Help(530),

    // Help
    Help(512),
    Help(526),
    Help(532),

    // The Esc accelerator
    Run(kCommandDialogCommand, FocusCommandDialog),
};

// Each id has one row.
constexpr bool IdsAreUnique() {
    // A pairwise check that runs at compile time: a repeated id in kRows stops the build at the
    // static_assert. The rows that FindMenuCommand makes for views and choices are not covered by
    // it.
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        for (std::size_t j = i + 1; j < std::size(kRows); ++j)
            if (kRows[i].id == kRows[j].id) return false;
    return true;
}
static_assert(IdsAreUnique());

} // namespace

// Choices redraw, except the refresh times; a new view centre asks for its
// own redraw.
bool FindMenuCommand(int32_t id, MenuCommandRow &found) {
    // Table rows are searched first, so a table id that also named a view or a choice item would
    // hide that item.
    for (const MenuCommandRow &row : kRows) {
        if (row.id == id) {
            found = row;
            return true;
        }
    }
    // After the table come the standard views, then each group of choices in the listed order. The
    // first one that knows the id supplies the row.
    int32_t value = 0, latitude = 0, longitude = 0;
    if (StandardViewForItem(id, latitude, longitude)) {
        found = View(id);
        return true;
    }
    for (MenuGroup group : {G::RefreshTime, G::Twilight, G::BackColour, G::GridColour,
                            G::LandColour, G::WaterColour}) {
        if (MenuValueForItem(group, id, value)) {
            // Refresh-time items get redraw false; every other group redraws.
            found = Choice(id, group, group != G::RefreshTime);
            return true;
        }
    }
    return false;
}

namespace {

// The group's setter with `value`.
void SetGroupChoice(MenuGroup group, int32_t value) {
    switch (group) {
    case MenuGroup::RefreshTime:
        // The refresh setter is given the current wall-clock time along with the chosen value.
        SetRefresh(value, time(nullptr));
        break;
    case MenuGroup::Twilight:
        SetTwilight(value);
        break;
    case MenuGroup::GridColour:
        SetGridColour(value);
        break;
    case MenuGroup::BackColour:
        SetBackColour(value);
        break;
    case MenuGroup::LandColour:
        SetLandColour(value);
        break;
    case MenuGroup::WaterColour:
        SetWaterColour(value);
        break;
    // Never reached through RunMenuCommand, because FindMenuCommand gives view items the
    // StandardView action rather than GroupChoice.
    case MenuGroup::StandardView:
        break;
    }
}

// Runs the row's command strings; stops at the first refused one (the
// interpreter has reported it) and returns false then.
bool RunCommands(const MenuCommandRow &row) {
    for (const char *command : row.commands)
        if (command && RunCommand(command) != 0) return false;
    return true;
}

} // namespace

std::span<const MenuCommandRow> MenuCommandTable() {
    return kRows;
}

bool TimeZoneKnownOrAsked(int32_t item) {
    // Passes without asking when SUNLIGHT is already on or GMTOFFSET holds a value other than
    // NO_VALUE.
    if (displaySettings.SUNLIGHT || displaySettings.GMTOFFSET != NO_VALUE) return true;
    const WsAnswer answer = WsQuestion("Need timezone...",
                                       "Terrova needs to know your timezone before it can display "
                                       "sunlight.\n\nWould you like to set it now?",
                                       WsQuestionButtons::YesNo, BoxIcon::Warning);
    // The item id travels in the first parameter for the time-zone dialog. After No nothing is
    // posted, and the item still does not act.
    if (answer == WsAnswer::Yes) WsPostMessage(UM_TIMEZONE, item, 0);
    return false;
}

void RunMacroDialog() {
    std::string fullName;
    const int rc = WsChooseFile("Run Terrova macro...", "Run", "*.trv", fullName);
    // A failure to start, meaning the dedicated code or any negative return, is always logged.
    // Other results that are not a chosen file return quietly.
    if (rc == kWsFileDialogFailed || rc < 0) {
        DiagPrint("File dialog failed to start\n");
        return;
    }
    if (rc != kWsFileChosen) return;
    if (displaySettings.DIAG) DiagPrint("About to run '%s'\n", fullName.c_str());
    std::string command, message;
    // The command is formed from the dialog's full name. Any result other than kMacroNameOk shows
    // the message that FormMacroCommand filled in.
    if (FormMacroCommand(fullName, MacroNameSource::FileDialog, command, message) != kMacroNameOk) {
        // A cut or split name would run another file: say so instead.
        WsMessageBox("Run Terrova macro...", message.c_str(), BoxIcon::Warning, BoxButtons::Cancel);
        return;
    }
    // The item is disabled while a command runs; a stray choice must not
    // replace the command in the command thread's hands.
    if (commandRunning) return;
    // The order matters: the dialog is hidden and marked as running, the command is stored with
    // SetPendingCommand, and only then is UM_RUNCOMMAND posted, so whoever handles it finds the
    // command already in place.
    HideCommandDialog();
    CommandDialogRunning();
    SetPendingCommand(command);
    WsPostMessage(UM_RUNCOMMAND, 0, 0);
}

void RunMenuCommand(int32_t id) {
    MenuCommandRow found;
    // An unknown id returns here, before any redraw is requested.
    if (!FindMenuCommand(id, found)) return;
    // found is a local copy, so this pointer stays valid for the whole switch.
    const MenuCommandRow *row = &found;
    switch (row->action) {
    case MenuAction::Help:
        // Only posts UM_HELP with the id folded into the message number; the topic is shown when
        // that message is handled.
        WsPostMessage(UM_HELP(static_cast<uint32_t>(id)), 0, 0);
        break;
    case MenuAction::Commands:
        // A refused command has no further effect.
        if (!RunCommands(*row)) return;
        break;
    case MenuAction::Lighting:
        if (!TimeZoneKnownOrAsked(id)) return;
        if (!RunCommands(*row)) return;
        // When the sunlight item has just turned SUNLIGHT off, the timer's refresh reason is
        // stopped.
        if (id == kSunlightItem && !displaySettings.SUNLIGHT)
            UpdateTimer(false, TimerReason::Refresh);
        break;
    case MenuAction::GridSpacing: {
        // 32 bytes is ample: the longest result, such as "set gridlat 90", is 14 characters.
        char command[32];
        const int32_t spacing = (displaySettings.*row->gridSwitch) ? 0 : row->value;
        std::snprintf(command, sizeof command, row->commands[0], static_cast<int>(spacing));
        // A refused spacing command returns before the redraw, as in the Commands case.
        if (RunCommand(command) != 0) return;
        break;
    }
    case MenuAction::GroupChoice: {
        int32_t value;
        if (MenuValueForItem(row->group, id, value)) SetGroupChoice(row->group, value);
        break;
    }
    case MenuAction::StandardView: {
        int32_t latitude, longitude;
        if (StandardViewForItem(id, latitude, longitude)) SetViewCentre(latitude, longitude);
        break;
    }
    case MenuAction::Procedure:
        row->procedure();
        break;
    }
    // Reached only when the action did not return early. A refused command and a lighting item
    // stopped by the time-zone check never redraw.
    if (row->redraw) RequestRedraw();
}
