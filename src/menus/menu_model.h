// The menu model: the check and enable state of every menu item, and the
// setters that keep the check marks in line with the settings.
//
// The window has one menu, shown as the menu bar and as a pop-up menu; both
// show this one model. For every id of the menu table (menu_items.h) it holds
// whether the item is enabled and whether it is checked; for each group of
// choices (standard view, refresh time, twilight, and the background, grid,
// land and water colours) the id of the item that carries the check mark, 0
// when none; and whether the menu bar is shown.
//
// Writers run on the window thread (menus, dialogs, start-up) and on the
// command thread (SET). The model has a lock of its own; every change is also
// reported to an observer, called after the lock is released on the writer's
// thread, so that real menus can follow (a window layer posts the change to
// its own thread there). The setters store their setting in displaySettings as
// well; only SetViewCentre requests a redraw.
//
// It lives below the command language because SET moves the same check marks.
// Which setting each check mark shows is the settings table's knowledge
// (settings/settings_table.h), which also brings them all into line.
#pragma once

#include <cstdint>

#include "model/display_settings.h"

// The groups of choices with one checked item each.
enum class MenuGroup : uint8_t {
    StandardView,
    RefreshTime,
    Twilight,
    BackColour,
    GridColour,
    LandColour,
    WaterColour,
};
constexpr int kMenuGroupCount = 7;

// One change of the model, as the observer is told of it.
enum class MenuChangeKind : uint8_t {
    Check,   // id's check mark set (on) or cleared
    Enable,  // id enabled (on) or disabled
    MenuBar, // the menu bar shown (on) or hidden; id is 0
};
struct MenuChange {
    MenuChangeKind kind;
    int32_t id;
    bool on;
};

// Called for every change, on the thread that made it, outside the model's
// lock. It may read the model but must not block on the window thread.
using MenuObserver = void (*)(const MenuChange &change);

// Installs the observer (nullptr for none). Any thread.
void SetMenuObserver(MenuObserver observer);

// Puts the model back in the state of a freshly loaded menu: every item
// enabled and unchecked, the menu bar shown, and the group items of the
// start-up defaults (background 425, grid colour 244, twilight 351, land 373,
// water 384; standard view and refresh time none). Tells no observer. Tests
// and start-up.
void ResetMenuModel();

// Sets or clears the check mark of `id`. Returns 0, or -1 (nothing changed)
// when no menu entry has that id.
int CheckMenuItem(int32_t id, bool checked);

// Enables or disables `id` (an item or a submenu). Returns 0, or -1 when no
// menu entry has that id.
int EnableMenuItem(int32_t id, bool enabled);

// The state of one id; false for an id that no entry has.
bool MenuItemChecked(int32_t id);
bool MenuItemEnabled(int32_t id);

// The item of the group that carries the check mark, 0 when none.
int32_t MenuGroupItem(MenuGroup group);

// The item of the group's table for `value`, 0 when the value has none.
int32_t MenuItemForValue(MenuGroup group, int32_t value);

// The reverse look-ups, for the menu items' actions: the first value of the
// group's table whose item is `id`, and the centre of a standard-view item.
// False (outputs untouched) when `id` is no item of the group. StandardView
// has no values in MenuValueForItem; use StandardViewForItem.
bool MenuValueForItem(MenuGroup group, int32_t id, int32_t &value);
bool StandardViewForItem(int32_t id, int32_t &latitude, int32_t &longitude);

// Group setters: clear the group's check mark, store the value in its setting,
// and check the value's item when it has one. No validation, no redraw.
// SetGroupValue does it for any group's setting; the others name theirs.
void SetGroupValue(MenuGroup group, Int32Field &field, int32_t value);
void SetGridColour(int32_t colourCode);
void SetBackColour(int32_t colourCode);
void SetLandColour(int32_t colourCode);
void SetWaterColour(int32_t colourCode);
void SetTwilight(int32_t millidegrees);

// The check-mark step of setting the refresh interval: moves the refresh-time
// group's mark to the item for `seconds` (171 for 0 or 1). Stores nothing.
void MoveRefreshCheck(int32_t seconds);

// Sets the view centre (latitude, longitude in millidegrees): when either
// differs from the current VIEWLAT or VIEWLON, stores both inside the process
// critical section and requests a redraw; then moves the standard-view mark.
// The caller must not hold the critical section.
void SetViewCentre(int32_t latitude, int32_t longitude);

// Shows (on) or hides (off) the menu bar: useMenuBar := on, check mark of
// "Use menu ~bar" to match, and a MenuBar change for the window.
void ShowMenuBar(bool on);

// True while the menu bar is shown.
bool MenuBarShown();
