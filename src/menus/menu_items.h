// The main window's menu as data: every item and submenu with its command id,
// its text and the menu it stands in, in display order, and the accelerator
// keys. The window layer builds its menu bar and its pop-up menu from this one
// table; the menu model (menu_model.h) keeps the check and enable state of the
// same ids.
//
// Texts carry "~" before the mnemonic letter, and a tab before a hint shown at
// the right edge of the item (as in "~Civil twilight\t(6°)"). Texts are UTF-8.
//
// The table lives below the command language, because SET
// moves the check marks of the same items that the window's menus show.
#pragma once

#include <cstdint>
#include <span>

// The parent of the top-level menus.
constexpr int32_t kMenuBarId = 0;

// Ids of the top-level menus.
constexpr int32_t kOptionsMenuId = 100;
constexpr int32_t kViewsMenuId = 200;
constexpr int32_t kLightingMenuId = 300;
constexpr int32_t kHelpMenuId = 500;

// Items that other modules name.
constexpr int32_t kRunMacroItem = 101;
constexpr int32_t kHaltMacroItem = 102;
constexpr int32_t kMakeDesktopItem = 114;
constexpr int32_t kShowCalculatorItem = 121;
constexpr int32_t kCrossHairItem = 122;
constexpr int32_t kLowPriorityItem = 123;
constexpr int32_t kUseMenuBarItem = 141;
constexpr int32_t kSaveWindowsItem = 145;
constexpr int32_t kMouseButton2Item = 201;
constexpr int32_t kGridLon10Item = 221; // 222 every 15, 223 every 30 degrees
constexpr int32_t kGridLat10Item = 224; // 225 every 15, 226 every 30, 227 equator and poles
constexpr int32_t kGridPolarItem = 228;
constexpr int32_t kGridTropicItem = 229;
constexpr int32_t kSunlightItem = 310;
constexpr int32_t kShadingItem = 320;
constexpr int32_t kSpaceItem = 330;
constexpr int32_t kStarlightItem = 340;

// Command of the Esc accelerator (the command dialog); it has no menu item.
constexpr int32_t kCommandDialogCommand = 900;

// The largest id of the table; ids run from 1 to this.
constexpr int32_t kMaxMenuId = 599;

enum class MenuEntryKind : uint8_t { Item, Submenu };

struct MenuEntry {
    int32_t id;     // command id of an item, or the id of a submenu
    int32_t parent; // the submenu or top-level menu it stands in; kMenuBarId for those
    MenuEntryKind kind;
    const char *text;
};

// Every entry, depth first: each submenu's entry comes before its own entries,
// and each menu's entries are in display order. The help items stand both in
// the menus they explain and in the Help menu (534 in three menus), so a help
// id may occur more than once; every other id occurs once.
std::span<const MenuEntry> MenuTable();

// The first entry with `id` (the one a search through all submenus finds
// first), or nullptr when no entry has it.
const MenuEntry *FindMenuEntry(int32_t id);

// The "Help" menu stands at the right end of the menu bar.
constexpr int32_t kRightAlignedMenuId = kHelpMenuId;

struct MenuAccelerator {
    const char *keys; // "Ctrl+Alt+F3", "Escape", "Ctrl+Break"
    int32_t command;
};

// The accelerator table of the main window.
std::span<const MenuAccelerator> MenuAccelerators();
