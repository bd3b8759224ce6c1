// The main window's menu table and accelerators (see menu_items.h).
#include "menus/menu_items.h"

namespace {

// The one-letter aliases keep each row on one line; only rows of kind S can serve as the parent of
// other rows.
constexpr MenuEntryKind I = MenuEntryKind::Item;
constexpr MenuEntryKind S = MenuEntryKind::Submenu;

// Children give their parent as a literal (100, 200, 300, 500) that equals the top-level constant,
// so changing a constant without its children's literals makes TableIsWellFormed fail. Each
// submenu row stands before its children: 170 precedes 522 and 171..178, which name 170. Help ids
// repeat on purpose: 514 stands under Options and Help, and 534 under Land color, Water color and
// Help.
constexpr MenuEntry kMenu[] = {
    {kOptionsMenuId, kMenuBarId, S, "~Options"},
    {514, 100, I, "~Help about Options"},
    {101, 100, I, "~Run macro..."},
    {102, 100, I, "Halt ~macro"},
    {111, 100, I, "Make window ~square"},
    {112, 100, I, "Make ~full screen"},
    {113, 100, I, "Make ~quarter screen"},
    {114, 100, I, "Make ~desktop"},
    {121, 100, I, "Show ~position/distance calculator"},
    {122, 100, I, "~Cross-hair cursor"},
    {123, 100, I, "Draw at ~low priority"},
    {141, 100, I, "Use menu ~bar"},
    {131, 100, I, "Set time~zone..."},
    {170, 100, S, "Set refresh ~time"},
    {522, 170, I, "~Help about refresh time"},
    {171, 170, I, "~No delay"},
    {172, 170, I, "One ~minute"},
    {173, 170, I, "~5 minutes"},
    {174, 170, I, "~10 minutes"},
    {175, 170, I, "~Quarter hour"},
    {176, 170, I, "~20 minutes"},
    {177, 170, I, "~30 minutes"},
    {178, 170, I, "~One hour"},
    {142, 100, I, "S~ave settings"},
    {143, 100, I, "R~estore settings"},
    {144, 100, I, "Reset settings to defa~ults"},
    {145, 100, I, "Save wind~ows"},
    {146, 100, I, "Restore w~indows"},
    {147, 100, I, "Close  [E~xit]"},

    {kViewsMenuId, kMenuBarId, S, "~Views"},
    {520, 200, I, "~Help about views"},
    {210, 200, S, "~Standard views"},
    {518, 210, I, "~Help about standard views"},
    {216, 210, I, "~Europe & Africa (0°)"},
    {213, 210, I, "~Americas (90°W)"},
    {214, 210, I, "~India & Asia (90°E)"},
    {215, 210, I, "~Pacific (180°)"},
    {211, 210, I, "~North Pole"},
    {212, 210, I, "~South Pole"},
    {220, 200, S, "~Grid line choices"},
    {524, 220, I, "~Help about grid lines"},
    {240, 220, S, "Grid ~color"},
    {243, 240, I, "~Red grid lines"},
    {245, 240, I, "~Green grid lines"},
    {247, 240, I, "~Blue grid lines"},
    {251, 240, I, "~Yellow grid lines"},
    {253, 240, I, "~Pink grid lines"},
    {249, 240, I, "~Cyan grid lines"},
    {244, 240, I, "Dark red grid lines"},
    {246, 240, I, "Dark green grid lines"},
    {248, 240, I, "Dark blue grid lines"},
    {252, 240, I, "Brown grid lines"},
    {254, 240, I, "Purple grid lines"},
    {250, 240, I, "Dark cyan grid lines"},
    {241, 240, I, "~White grid lines"},
    {255, 240, I, "Gray grid lines"},
    {242, 240, I, "Blac~k grid lines"},
    {231, 220, I, "Show ~all grid lines"},
    {230, 220, I, "Show ~no grid lines"},
    {221, 220, I, "Show Longitude every 10°"},
    {222, 220, I, "Show Longitude every 15°"},
    {223, 220, I, "Show Longitude every 30°"},
    {224, 220, I, "Show Latitude every 10°"},
    {225, 220, I, "Show Latitude every 15°"},
    {226, 220, I, "Show Latitude every 30°"},
    {227, 220, I, "Show Equator and poles"},
    {228, 220, I, "Show ~polar (Arctic and Antarctic) circles"},
    {229, 220, I, "Show ~tropics of Cancer and Capricorn"},
    {202, 200, I, "Snap to e~quator"},
    {203, 200, I, "Snap to G~reenwich"},
    {201, 200, I, "Allow ~mouse button 2"},

    {kLightingMenuId, kMenuBarId, S, "~Lighting"},
    {516, 300, I, "~Help about lighting"},
    {310, 300, I, "~Sunlight"},
    {330, 300, I, "Sunlight from s~pace"},
    {340, 300, I, "Sunlight and sta~rlight"},
    {320, 300, I, "~3-D"},
    {350, 300, S, "~Twilight setting"},
    {528, 350, I, "~Help about twilight"},
    {351, 350, I, "~Theoretical sunrise/set\t(0°)"},
    {352, 350, I, "~Ideal sunrise/set\t(0°50')"},
    {356, 350, I, "~Civil twilight\t(6°)"},
    {362, 350, I, "~Nautical twilight\t(12°)"},
    {368, 350, I, "~Astronomical twilight\t(18°)"},
    {370, 300, S, "~Land color"},
    {534, 370, I, "~Help about color of land and water"},
    {372, 370, I, "~Red land"},
    {373, 370, I, "~Green land"},
    {374, 370, I, "~Blue land"},
    {376, 370, I, "~Yellow land"},
    {377, 370, I, "~Pink land"},
    {375, 370, I, "~Cyan land"},
    {371, 370, I, "~White land"},
    {378, 370, I, "Gray land"},
    {379, 370, I, "Blac~k land"},
    {380, 300, S, "~Water (lake and sea) color"},
    {534, 380, I, "~Help about color of land and water"},
    {382, 380, I, "~Red water"},
    {383, 380, I, "~Green water"},
    {384, 380, I, "~Blue water"},
    {386, 380, I, "~Yellow water"},
    {387, 380, I, "~Pink water"},
    {385, 380, I, "~Cyan water"},
    {381, 380, I, "~White water"},
    {388, 380, I, "Gray water"},
    {389, 380, I, "Blac~k water"},
    {400, 300, S, "~Background color"},
    {530, 400, I, "~Help about background color"},
    {403, 400, I, "~Red background"},
    {405, 400, I, "~Green background"},
    {407, 400, I, "~Blue background"},
    {421, 400, I, "~Yellow background"},
    {423, 400, I, "~Pink background"},
    {409, 400, I, "~Cyan background"},
    {404, 400, I, "Dark red background"},
    {406, 400, I, "Dark green background"},
    {408, 400, I, "Dark blue background"},
    {422, 400, I, "Brown background"},
    {424, 400, I, "Purple background"},
    {410, 400, I, "Dark cyan background"},
    {401, 400, I, "~White background"},
    {425, 400, I, "Gray background"},
    {426, 400, I, "Pale gray background"},
    {402, 400, I, "Blac~k background"},

    {kHelpMenuId, kMenuBarId, S, "~Help"},
    {512, 500, I, "~About Terrova"},
    {526, 500, I, "~Introduction to Terrova"},
    {514, 500, I, "Help about ~options"},
    {520, 500, I, "Help about ~views"},
    {516, 500, I, "Help about ~lighting"},
    {528, 500, I, "Help about ~twilight"},
    {530, 500, I, "Help about ~background color"},
    {518, 500, I, "Help about ~standard views"},
    {524, 500, I, "Help about ~grid lines"},
    {522, 500, I, "Help about ~refresh time"},
    {532, 500, I, "Help about ~macros"},
    {534, 500, I, "Help about ~color of land and water"},
};

// Keys map to command ids: 147 is the "Close [E~xit]" item and 102 is "Halt ~macro".
// kCommandDialogCommand (900) lies above kMaxMenuId and has no row, so FindMenuEntry returns
// nullptr for it and the model refuses it.
constexpr MenuAccelerator kAccelerators[] = {
    {"Ctrl+Alt+F3", 147},
    {"Escape", kCommandDialogCommand},
    {"Ctrl+Break", kHaltMacroItem},
};

// Every id lies in 1..kMaxMenuId, and every parent is the menu bar or a
// submenu that stands earlier in the table.
constexpr bool TableIsWellFormed() {
    // Rows are checked in table order, so a parent must be found among the rows before row i.
    for (std::size_t i = 0; i < std::size(kMenu); ++i) {
        // Keeping ids within 1..kMaxMenuId lets the menu model index its per-id array, sized
        // kMaxMenuId + 1, directly by id.
        if (kMenu[i].id < 1 || kMenu[i].id > kMaxMenuId) return false;
        // Top-level menus need no parent lookup.
        if (kMenu[i].parent == kMenuBarId) continue;
        bool found = false;
        // The search covers only earlier rows and requires the match to be a submenu, so an item
        // id used as a parent, or a child placed above its submenu, fails. Repeated ids are not
        // rejected.
        for (std::size_t j = 0; j < i; ++j)
            if (kMenu[j].id == kMenu[i].parent && kMenu[j].kind == S) found = true;
        // A false result fails the static_assert below and stops the build.
        if (!found) return false;
    }
    // All rows passed, including the repeated help ids.
    return true;
}
// The check runs at compile time, so a malformed table never reaches the window layer.
static_assert(TableIsWellFormed());

} // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const MenuEntry> MenuTable() {
    return kMenu;
}

// A linear scan in table order: for 534 it returns the Land color row (parent 370), and for 514
// the Options row (parent 100), because those stand first.
const MenuEntry *FindMenuEntry(int32_t id) {
    for (const MenuEntry &entry : kMenu)
        if (entry.id == id) return &entry;
    return nullptr;
}

// The span views the static accelerator array and stays valid for the whole run.
std::span<const MenuAccelerator> MenuAccelerators() {
    return kAccelerators;
}
