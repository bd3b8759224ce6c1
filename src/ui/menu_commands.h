// What each menu item and accelerator does: the menu command table, one row
// per command id, and the actions it names. Most items run command strings
// through the command interpreter on the window thread, so that a menu
// choice and the typed command behave alike; colour, twilight, refresh and
// view items call the menu model's setters; the rest call a procedure of the
// window (placement, dialogs, the close path).
//
// Window thread only.
#pragma once

#include <cstdint>
#include <span>

#include "menus/menu_model.h"

// What a row does.
enum class MenuAction : uint8_t {
    Help,        // posts UM_HELP for the id
    Commands,    // runs the row's command strings in order
    Lighting,    // the time-zone question first; then the row's command
    GridSpacing, // "set grid... %i": 0 when the row's switch is on, else its value
    GroupChoice, // the group's setter with the value whose item the id is
    StandardView,
    Procedure, // calls the row's procedure
};

struct MenuCommandRow {
    int32_t id = 0;
    MenuAction action = MenuAction::Help;
    bool redraw = false;                       // RequestRedraw after the action
    const char *commands[4] = {};              // Commands, Lighting; GridSpacing: the format
    MenuGroup group = MenuGroup::StandardView; // GroupChoice
    SwitchField DisplaySettings::*gridSwitch = nullptr; // GridSpacing
    int32_t value = 0;             // GridSpacing: the spacing when the switch is off
    void (*procedure)() = nullptr; // Procedure
};

// The table's own rows (tests). The items of the groups of choices and the
// standard views have no row of their own here: FindMenuCommand makes theirs
// from the menu model, which holds their values.
std::span<const MenuCommandRow> MenuCommandTable();

// The row of command `id`, its own or one made for a choice or a standard
// view. Returns false for an id without an action.
bool FindMenuCommand(int32_t id, MenuCommandRow &row);

// WM_COMMAND: carries out command `id`. Ids without a row do nothing.
void RunMenuCommand(int32_t id);

// The time-zone question of the lighting items: true when the item may act.
// With SUNLIGHT off and no known time zone it asks whether to set it; on Yes
// it posts UM_TIMEZONE with `item`. Either way the item does not act then.
bool TimeZoneKnownOrAsked(int32_t item);

// "~Run macro...": the file chooser, then the chosen macro handed to the
// command thread.
void RunMacroDialog();
