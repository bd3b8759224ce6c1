// The menu model and its setters (see menu_model.h).
#include "menus/menu_model.h"

#include <array>
#include <atomic>
#include <cassert>
#include <mutex>
#include <span>
#include <vector>

#include "menus/menu_items.h"
#include "model/display_settings.h"
#include "platform/sync.h"
#include "runtime/redraw.h"

namespace {

// One value of a group and the item that shows it.
struct ValueItem {
    int32_t value;
    int32_t id;
};

// Code 7 has no row, so MenuItemForValue(GridColour, 7) returns 0 and the setter leaves no grid
// colour checked. -2 is white and -1 is black.
constexpr ValueItem kGridColourItems[] = {
    {1, 247},  {2, 243},  {3, 253},  {4, 245},  {5, 249},  {6, 251},  {8, 255},  {9, 248},
    {10, 244}, {11, 254}, {12, 246}, {13, 250}, {14, 252}, {-2, 241}, {-1, 242},
};
// Alone among the colour tables, it adds code 15 for "Pale gray background" (426).
constexpr ValueItem kBackColourItems[] = {
    {1, 407},  {2, 403},  {3, 423},  {4, 405},  {5, 409},  {6, 421},  {8, 425},  {9, 408},
    {10, 404}, {11, 424}, {12, 406}, {13, 410}, {14, 422}, {15, 426}, {-2, 401}, {-1, 402},
};
// Land and water have no dark shades: SetLandColour(9) stores 9 but leaves no land item checked.
constexpr ValueItem kLandColourItems[] = {
    {1, 374}, {2, 372}, {3, 377}, {4, 373}, {5, 375}, {6, 376}, {8, 378}, {-2, 371}, {-1, 379},
};
constexpr ValueItem kWaterColourItems[] = {
    {1, 384}, {2, 382}, {3, 387}, {4, 383}, {5, 385}, {6, 386}, {8, 388}, {-2, 381}, {-1, 389},
};
// Values are millidegrees taken from the item hints: 0°50' is 50/60 of a degree, which rounds to
// 833, and 6° is 6000.
constexpr ValueItem kTwilightItems[] = {
    {0, 351}, {833, 352}, {6000, 356}, {12000, 362}, {18000, 368},
};
// Both 0 and 1 second map to "~No delay" (171). The reverse lookup of 171 yields the first value,
// 0, so 1 does not survive a round trip.
constexpr ValueItem kRefreshItems[] = {
    {0, 171},   {1, 171},    {60, 172},   {300, 173},  {600, 174},
    {900, 175}, {1200, 176}, {1800, 177}, {3600, 178},
};

// A standard view: a centre and its item.
struct ViewItem {
    // The latitude is in thousandths of a degree, so 90000 is the North Pole.
    int32_t latitude;
    // The longitude is in thousandths of a degree, and west is negative: -90000 is the Americas
    // (90°W).
    int32_t longitude;
    int32_t id;
};
// Only an exact centre matches: latitude 89999 selects no view item.
constexpr ViewItem kStandardViews[] = {
    {0, 0, 216},      {90000, 0, 211}, {-90000, 0, 212},
    {0, -90000, 213}, {0, 90000, 214}, {0, 180000, 215},
};

// The group items that a freshly loaded menu starts with.
constexpr std::array<int32_t, kMenuGroupCount> kStartupGroupItems = {
    0,   // standard view
    0,   // refresh time
    351, // twilight
    425, // background
    244, // grid colour
    373, // land
    384, // water
};

// The state of one id. known is set once from the table and is not cleared by ResetMenuModel.
struct ItemState {
    bool known = false; // some menu entry has this id
    bool checked = false;
    bool enabled = true;
};

// The single mutex guards items, groupItem and menuBarShown.
struct Model {
    std::mutex lock;
    // Indexed directly by id; slot 0 is unused.
    std::array<ItemState, kMaxMenuId + 1> items;
    // Indexed by MenuGroup; 0 means no item of the group is checked. The startup items are
    // recorded here while their checked flags stay false, so the first setter of a group reports
    // an uncheck of that startup item.
    std::array<int32_t, kMenuGroupCount> groupItem = kStartupGroupItems;
    bool menuBarShown = true;
    // Marks every id that occurs in the menu table as known; this runs before any setter or query
    // can use the model.
    Model() { MarkKnownIds(); }
    void MarkKnownIds() {
        for (const MenuEntry &entry : MenuTable())
            items[static_cast<std::size_t>(entry.id)].known = true;
    }
};

// The function-local static is built on first use, and its initialisation is thread-safe.
Model &TheModel() {
    static Model model;
    return model;
}

// Atomic, so the observer can be swapped without taking the model's lock.
std::atomic<MenuObserver> observer{nullptr};

// Changes made under the model's lock, told to the observer after it is released.
using PendingChanges = std::vector<MenuChange>;

// Loads the observer once and reports the changes in the order they were made. It runs after the
// lock is released, so the observer may call the model's queries without deadlocking on the
// non-recursive mutex.
void Notify(const PendingChanges &changes) {
    MenuObserver current = observer.load();
    if (current == nullptr) return;
    for (const MenuChange &change : changes)
        current(change);
}

bool IsMenuId(int32_t id) {
    return id >= 1 && id <= kMaxMenuId;
}

// Sets the check mark of a known id; the caller holds the lock.
void SetCheckedLocked(Model &model, int32_t id, bool checked, PendingChanges &changes) {
    // Callers pass only ids that are known; with NDEBUG the assert is compiled out.
    assert(IsMenuId(id) && model.items[static_cast<std::size_t>(id)].known);
    model.items[static_cast<std::size_t>(id)].checked = checked;
    // The change is recorded even when the flag already had this value, so the observer hears of
    // every call.
    changes.push_back({MenuChangeKind::Check, id, checked});
}

// StandardView has no value table: the empty span makes MenuItemForValue return 0 and
// MenuValueForItem return false for it.
std::span<const ValueItem> GroupTable(MenuGroup group) {
    switch (group) {
    case MenuGroup::RefreshTime:
        return kRefreshItems;
    case MenuGroup::Twilight:
        return kTwilightItems;
    case MenuGroup::BackColour:
        return kBackColourItems;
    case MenuGroup::GridColour:
        return kGridColourItems;
    case MenuGroup::LandColour:
        return kLandColourItems;
    case MenuGroup::WaterColour:
        return kWaterColourItems;
    case MenuGroup::StandardView:
        break;
    }
    return {};
}

// Returns 0 when no view matches.
int32_t StandardViewItem(int32_t latitude, int32_t longitude) {
    for (const ViewItem &view : kStandardViews)
        if (view.latitude == latitude && view.longitude == longitude) return view.id;
    return 0;
}

// The group setters' steps: clear the group's mark, store the setting (when
// `field` is given), check the new item (0: none). One hold of the lock.
void MoveGroupCheck(MenuGroup group, int32_t newItem, Int32Field *field, int32_t value) {
    Model &model = TheModel();
    PendingChanges changes;
    {
        std::lock_guard<std::mutex> guard(model.lock);
        int32_t &current = model.groupItem[static_cast<std::size_t>(group)];
        // The old mark is cleared first, so when newItem equals the current item it ends checked;
        // the observer then gets an uncheck followed by a check.
        if (current != 0) {
            SetCheckedLocked(model, current, false, changes);
            current = 0;
        }
        // The setting is stored in the same hold of the lock as the check move.
        if (field != nullptr) *field = value;
        // newItem 0 (a value with no item) leaves the group without a check.
        if (newItem != 0) {
            SetCheckedLocked(model, newItem, true, changes);
            current = newItem;
        }
    }
    // Notify runs outside the lock.
    Notify(changes);
}

} // namespace

void SetMenuObserver(MenuObserver newObserver) {
    observer.store(newObserver);
}

// Resets all flags without notifying the observer and without touching displaySettings; known
// flags survive the reset.
void ResetMenuModel() {
    Model &model = TheModel();
    std::lock_guard<std::mutex> guard(model.lock);
    for (ItemState &item : model.items) {
        item.checked = false;
        item.enabled = true;
    }
    model.groupItem = kStartupGroupItems;
    model.menuBarShown = true;
}

// Returns -1 for an id outside 1..599 or absent from the table, 0 otherwise. groupItem is not
// updated, so checking a group item this way leaves the group's record unchanged.
int CheckMenuItem(int32_t id, bool checked) {
    Model &model = TheModel();
    PendingChanges changes;
    {
        std::lock_guard<std::mutex> guard(model.lock);
        if (!IsMenuId(id) || !model.items[static_cast<std::size_t>(id)].known) return -1;
        SetCheckedLocked(model, id, checked, changes);
    }
    Notify(changes);
    return 0;
}

int EnableMenuItem(int32_t id, bool enabled) {
    Model &model = TheModel();
    {
        std::lock_guard<std::mutex> guard(model.lock);
        if (!IsMenuId(id) || !model.items[static_cast<std::size_t>(id)].known) return -1;
        model.items[static_cast<std::size_t>(id)].enabled = enabled;
    }
    // The change list is built after the lock is released and holds this single change.
    Notify({{MenuChangeKind::Enable, id, enabled}});
    return 0;
}

bool MenuItemChecked(int32_t id) {
    Model &model = TheModel();
    std::lock_guard<std::mutex> guard(model.lock);
    // Unknown ids are never checked, because CheckMenuItem refuses them.
    return IsMenuId(id) && model.items[static_cast<std::size_t>(id)].checked;
}

bool MenuItemEnabled(int32_t id) {
    Model &model = TheModel();
    std::lock_guard<std::mutex> guard(model.lock);
    // An unknown id reports disabled even though its enabled flag defaults to true.
    return IsMenuId(id) && model.items[static_cast<std::size_t>(id)].known &&
           model.items[static_cast<std::size_t>(id)].enabled;
}

int32_t MenuGroupItem(MenuGroup group) {
    Model &model = TheModel();
    std::lock_guard<std::mutex> guard(model.lock);
    return model.groupItem[static_cast<std::size_t>(group)];
}

int32_t MenuItemForValue(MenuGroup group, int32_t value) {
    for (const ValueItem &entry : GroupTable(group))
        if (entry.value == value) return entry.id;
    return 0;
}

// value is written only on a match and is left untouched when false is returned.
bool MenuValueForItem(MenuGroup group, int32_t id, int32_t &value) {
    for (const ValueItem &entry : GroupTable(group))
        if (entry.id == id) {
            value = entry.value;
            return true;
        }
    return false;
}

bool StandardViewForItem(int32_t id, int32_t &latitude, int32_t &longitude) {
    for (const ViewItem &view : kStandardViews)
        if (view.id == id) {
            latitude = view.latitude;
            longitude = view.longitude;
            return true;
        }
    return false;
}

// The value is stored even when it has no item: SetTwilight(3000) stores 3000 and leaves no
// twilight item checked.
void SetGroupValue(MenuGroup group, Int32Field &field, int32_t value) {
    MoveGroupCheck(group, MenuItemForValue(group, value), &field, value);
}

void SetGridColour(int32_t colourCode) {
    SetGroupValue(MenuGroup::GridColour, displaySettings.GRIDCOLOR, colourCode);
}

void SetBackColour(int32_t colourCode) {
    SetGroupValue(MenuGroup::BackColour, displaySettings.BACKCOLOR, colourCode);
}

void SetLandColour(int32_t colourCode) {
    SetGroupValue(MenuGroup::LandColour, displaySettings.LANDCOLOR, colourCode);
}

void SetWaterColour(int32_t colourCode) {
    SetGroupValue(MenuGroup::WaterColour, displaySettings.WATERCOLOR, colourCode);
}

void SetTwilight(int32_t millidegrees) {
    SetGroupValue(MenuGroup::Twilight, displaySettings.TWILIGHT, millidegrees);
}

// Only the check mark moves; no setting is stored here.
void MoveRefreshCheck(int32_t seconds) {
    MoveGroupCheck(MenuGroup::RefreshTime, MenuItemForValue(MenuGroup::RefreshTime, seconds),
                   nullptr, 0);
}

void SetViewCentre(int32_t latitude, int32_t longitude) {
    bool changed = false;
    {
        // The view centre is written under the critical section, not under the model's lock.
        CriticalSectionGuard guard;
        if (displaySettings.VIEWLAT != latitude || displaySettings.VIEWLON != longitude) {
            displaySettings.VIEWLAT = latitude;
            displaySettings.VIEWLON = longitude;
            changed = true;
        }
    }
    // A redraw is requested only on a real change, after the critical section is left; the
    // standard-view check moves on every call.
    if (changed) RequestRedraw();
    MoveGroupCheck(MenuGroup::StandardView, StandardViewItem(latitude, longitude), nullptr, 0);
}

void ShowMenuBar(bool on) {
    Model &model = TheModel();
    PendingChanges changes;
    {
        std::lock_guard<std::mutex> guard(model.lock);
        model.menuBarShown = on;
        // The MenuBar change is reported before the check of item 141.
        changes.push_back({MenuChangeKind::MenuBar, 0, on});
        // useMenuBar is written under the model's lock, in the same hold as the check mark.
        displaySettings.useMenuBar = on ? 1 : 0;
        SetCheckedLocked(model, kUseMenuBarItem, on, changes);
    }
    Notify(changes);
}

bool MenuBarShown() {
    Model &model = TheModel();
    std::lock_guard<std::mutex> guard(model.lock);
    return model.menuBarShown;
}
