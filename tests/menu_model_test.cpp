// The menu model: the menu table's structure, the value-to-item tables of the
// group setters, the view centre's redraw and check mark, the menu bar, the
// full synchronisation with the settings, and the observer that real menus
// will follow.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "model/display_settings.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "runtime/redraw.h"
#include "menus/refresh_interval.h"
#include "runtime/threads.h"
#include "platform/headless_window.h"
#include "platform/window_system.h"
#include "settings/settings_string.h"
#include "settings/settings_table.h"

namespace {

// Guards seenChanges so that RecordChange may append from whatever thread the observer is called
// on; SetUp clears the vector so each test sees only its own changes.
std::mutex seenLock;
std::vector<MenuChange> seenChanges;

// Observer used by ObserverSeesEveryChangeInOrder: it appends each reported change under the lock,
// so seenChanges keeps the order in which the model reported them.
void RecordChange(const MenuChange &change) {
    std::lock_guard<std::mutex> guard(seenLock);
    seenChanges.push_back(change);
}

// The settings after start-up with a known time zone, a fresh menu model and
// no observer; redraw requests are seen through redrawPending.
class MenuModel : public testing::Test {
  protected:
    // The headless window system is installed before anything that may reach the window layer. The
    // start-up defaults come after the program-start settings, and the menu bar is switched on
    // because several tests expect MenuBarShown() to be true from the start. redrawPending is
    // zeroed last, so nothing done during set-up counts as a redraw.
    void SetUp() override {
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessReset();
        UpdateTimer(false, TimerReason::Refresh);
        SetProgramStartSettings(displaySettings);
        AssignStartupDefaults(displaySettings);
        displaySettings.useMenuBar = 1;
        ResetMenuModel();
        SetMenuObserver(nullptr);
        seenChanges.clear();
        redrawPending = 0;
    }
    // The observer is cleared here as well, so a callback from one test can never fire in another.
    void TearDown() override {
        SetMenuObserver(nullptr);
        UpdateTimer(false, TimerReason::Refresh);
        HeadlessReset();
    }

    // Every checked id of the table.
    static std::set<int32_t> CheckedIds() {
        std::set<int32_t> ids;
        for (const MenuEntry &entry : MenuTable())
            if (MenuItemChecked(entry.id)) ids.insert(entry.id);
        return ids;
    }
};

TEST_F(MenuModel, TableStructure) {
    // The top-level menus in menu-bar order.
    std::vector<int32_t> topLevel;
    std::map<int32_t, int> occurrences;
    // One pass does two jobs: it collects the top-level entries, which must all be submenus, and
    // it counts how often each id appears anywhere in the table.
    for (const MenuEntry &entry : MenuTable()) {
        if (entry.parent == kMenuBarId) {
            EXPECT_EQ(entry.kind, MenuEntryKind::Submenu) << entry.id;
            topLevel.push_back(entry.id);
        }
        ++occurrences[entry.id];
    }
    // 400 is missing here although items such as 426 have it as their parent, so that submenu is
    // nested inside another menu.
    EXPECT_EQ(topLevel, (std::vector<int32_t>{100, 200, 300, 500}));

    // Only help items stand in more than one menu.
    for (auto [id, count] : occurrences) {
        if (count > 1) {
            EXPECT_TRUE(id >= 512 && id <= 534) << id;
        }
    }
    EXPECT_EQ(occurrences[534], 3);

    struct Case {
        int32_t id;
        int32_t parent;
        MenuEntryKind kind;
        const char *text;
    } cases[] = {
        {147, 100, MenuEntryKind::Item, "Close  [E~xit]"},
        {170, 100, MenuEntryKind::Submenu, "Set refresh ~time"},
        {178, 170, MenuEntryKind::Item, "~One hour"},
        {216, 210, MenuEntryKind::Item, "~Europe & Africa (0°)"},
        {240, 220, MenuEntryKind::Submenu, "Grid ~color"},
        {220, 200, MenuEntryKind::Submenu, "~Grid line choices"},
        {242, 240, MenuEntryKind::Item, "Blac~k grid lines"},
        {352, 350, MenuEntryKind::Item, "~Ideal sunrise/set\t(0°50')"},
        {368, 350, MenuEntryKind::Item, "~Astronomical twilight\t(18°)"},
        {426, 400, MenuEntryKind::Item, "Pale gray background"},
        {514, 100, MenuEntryKind::Item, "~Help about Options"}, // first of its two entries
        {512, 500, MenuEntryKind::Item, "~About Terrova"},
    };
    // For an id listed twice, such as 514, FindMenuEntry gives the first entry, whose parent is
    // 100.
    for (const Case &c : cases) {
        const MenuEntry *entry = FindMenuEntry(c.id);
        ASSERT_NE(entry, nullptr) << c.id;
        EXPECT_EQ(entry->parent, c.parent) << c.id;
        EXPECT_EQ(entry->kind, c.kind) << c.id;
        EXPECT_STREQ(entry->text, c.text) << c.id;
    }
    // An unknown id gives no entry. The accelerator table has exactly three entries.
    EXPECT_EQ(FindMenuEntry(900), nullptr);
    EXPECT_EQ(MenuAccelerators().size(), 3u);
}

// Each group's value-to-item table, and the parent menu of every item in it.
TEST_F(MenuModel, GroupSettersCheckTheItemOfTheirValue) {
    // For each group: its setter, the settings field the setter must write, the submenu holding
    // its items, and the values that have an item, in the order they are tried.
    struct Case {
        void (*set)(int32_t);
        MenuGroup group;
        Int32Field *field;
        int32_t parent;
        std::vector<std::pair<int32_t, int32_t>> valueToItem;
    } cases[] = {
        {SetGridColour,
         MenuGroup::GridColour,
         &displaySettings.GRIDCOLOR,
         240,
         {{1, 247},
          {2, 243},
          {3, 253},
          {4, 245},
          {5, 249},
          {6, 251},
          {8, 255},
          {9, 248},
          {10, 244},
          {11, 254},
          {12, 246},
          {13, 250},
          {14, 252},
          {-2, 241},
          {-1, 242}}},
        {SetBackColour,
         MenuGroup::BackColour,
         &displaySettings.BACKCOLOR,
         400,
         {{1, 407},
          {2, 403},
          {3, 423},
          {4, 405},
          {5, 409},
          {6, 421},
          {8, 425},
          {9, 408},
          {10, 404},
          {11, 424},
          {12, 406},
          {13, 410},
          {14, 422},
          {15, 426},
          {-2, 401},
          {-1, 402}}},
        {SetLandColour,
         MenuGroup::LandColour,
         &displaySettings.LANDCOLOR,
         370,
         {{1, 374},
          {2, 372},
          {3, 377},
          {4, 373},
          {5, 375},
          {6, 376},
          {8, 378},
          {-2, 371},
          {-1, 379}}},
        {SetWaterColour,
         MenuGroup::WaterColour,
         &displaySettings.WATERCOLOR,
         380,
         {{1, 384},
          {2, 382},
          {3, 387},
          {4, 383},
          {5, 385},
          {6, 386},
          {8, 388},
          {-2, 381},
          {-1, 389}}},
        {SetTwilight,
         MenuGroup::Twilight,
         &displaySettings.TWILIGHT,
         350,
         {{0, 351}, {833, 352}, {6000, 356}, {12000, 362}, {18000, 368}}},
    };
    for (const Case &c : cases) {
        // previous starts at 0, meaning no item yet. After each value moves the mark, the item
        // checked before must be clear, so each group holds at most one mark.
        int32_t previous = 0;
        for (auto [value, item] : c.valueToItem) {
            c.set(value);
            EXPECT_EQ(static_cast<int32_t>(*c.field), value);
            EXPECT_EQ(MenuGroupItem(c.group), item) << value;
            EXPECT_TRUE(MenuItemChecked(item)) << value;
            ASSERT_NE(FindMenuEntry(item), nullptr);
            EXPECT_EQ(FindMenuEntry(item)->parent, c.parent) << item;
            if (previous != 0 && previous != item) {
                EXPECT_FALSE(MenuItemChecked(previous));
            }
            previous = item;
        }
        // A value without an item clears the group's mark.
        c.set(5);
        // 7000 has no item in any of these tables. The field still stores it, the group item
        // becomes 0, and the last mark of the table is cleared. With every group left unmarked,
        // the table holds no checks at all.
        c.set(7000);
        EXPECT_EQ(static_cast<int32_t>(*c.field), 7000);
        EXPECT_EQ(MenuGroupItem(c.group), 0);
        EXPECT_FALSE(MenuItemChecked(previous));
    }
    EXPECT_EQ(CheckedIds(), std::set<int32_t>{});
}

// 0 checks 351; 5000 has no item, which removes that mark; 6000 then leaves 356 as the only check.
TEST_F(MenuModel, TwilightWithoutItemThenCivil) {
    SetTwilight(0);
    SetTwilight(5000);
    EXPECT_EQ(MenuGroupItem(MenuGroup::Twilight), 0);
    EXPECT_FALSE(MenuItemChecked(351));
    SetTwilight(6000);
    EXPECT_EQ(CheckedIds(), std::set<int32_t>{356});
}

// Each case gives the requested seconds, the expected item (0 for none) and the value stored.
// Anything below 1 is stored as 1, but only 0 and 1 check item 171: -5 is stored as 1 and still
// gets no item. Values between the items, such as 120, or beyond them, such as 86400, are stored
// unchanged and get no item.
TEST_F(MenuModel, RefreshTimeItems) {
    struct Case {
        int32_t seconds;
        int32_t item;
        int32_t stored;
    } cases[] = {
        {0, 171, 1},       {1, 171, 1},     {60, 172, 60},     {300, 173, 300},
        {600, 174, 600},   {900, 175, 900}, {1200, 176, 1200}, {1800, 177, 1800},
        {3600, 178, 3600}, {120, 0, 120},   {86400, 0, 86400}, {-5, 0, 1},
    };
    for (const Case &c : cases) {
        // The second argument is the current time, passed with each refresh change.
        SetRefresh(c.seconds, time(nullptr));
        EXPECT_EQ(displaySettings.REFRESH, c.stored) << c.seconds;
        EXPECT_EQ(MenuGroupItem(MenuGroup::RefreshTime), c.item) << c.seconds;
        // Across the eight refresh items only the expected one is checked, and none is checked
        // when the case has no item.
        for (int32_t id = 171; id <= 178; ++id)
            EXPECT_EQ(MenuItemChecked(id), id == c.item) << c.seconds << " " << id;
    }
}

// Only the exact standard centres have an item. (0, -180000) gets none, although (0, 180000) gets
// 215. Each case differs from the one before it, so each one must request exactly one redraw. The
// last case returns to (0, 0) from (51500, -500).
TEST_F(MenuModel, ViewCentreRedrawsOnlyOnChangeAndChecksStandardViews) {
    struct Case {
        int32_t latitude;
        int32_t longitude;
        int32_t item;
    } cases[] = {
        {0, 0, 216},      {90000, 0, 211}, {-90000, 0, 212}, {0, -90000, 213}, {0, 90000, 214},
        {0, 180000, 215}, {0, -180000, 0}, {51500, -500, 0}, {0, 0, 216},
    };
    // Start away from every standard view.
    SetViewCentre(1000, 1000);
    for (const Case &c : cases) {
        redrawPending = 0;
        SetViewCentre(c.latitude, c.longitude);
        EXPECT_EQ(displaySettings.VIEWLAT, c.latitude);
        EXPECT_EQ(displaySettings.VIEWLON, c.longitude);
        EXPECT_EQ(redrawPending, 1) << c.latitude << " " << c.longitude;
        EXPECT_EQ(MenuGroupItem(MenuGroup::StandardView), c.item);
        std::set<int32_t> expected;
        if (c.item != 0) expected.insert(c.item);
        EXPECT_EQ(CheckedIds(), expected);
    }
    // The same centre again: no redraw, the mark stays.
    redrawPending = 0;
    // Repeating the current centre requests no redraw and leaves 216 checked.
    SetViewCentre(0, 0);
    EXPECT_EQ(redrawPending, 0);
    EXPECT_TRUE(MenuItemChecked(216));
}

// Known ids, a plain item (310) and a top-level submenu (100), return 0 and keep their state. Ids
// outside the table, including 0, negatives and 600, return -1, change nothing and read as
// unchecked and disabled.
TEST_F(MenuModel, CheckAndEnableReachOnlyKnownIds) {
    EXPECT_EQ(CheckMenuItem(310, true), 0);
    EXPECT_TRUE(MenuItemChecked(310));
    EXPECT_EQ(CheckMenuItem(310, false), 0);
    EXPECT_FALSE(MenuItemChecked(310));
    EXPECT_TRUE(MenuItemEnabled(100));
    EXPECT_EQ(EnableMenuItem(100, false), 0);
    EXPECT_FALSE(MenuItemEnabled(100));
    EXPECT_EQ(EnableMenuItem(100, true), 0);
    EXPECT_TRUE(MenuItemEnabled(100));
    for (int32_t id : {0, -1, 99, 900, 600, 100000}) {
        EXPECT_EQ(CheckMenuItem(id, true), -1) << id;
        EXPECT_EQ(EnableMenuItem(id, false), -1) << id;
        EXPECT_FALSE(MenuItemChecked(id)) << id;
        EXPECT_FALSE(MenuItemEnabled(id)) << id;
    }
}

// Straight after the reset, each colour group and the twilight group already remember the item of
// their start-up value, but no mark is set. The standard view and the refresh time have no item.
// The menu bar shows because SetUp turned useMenuBar on.
TEST_F(MenuModel, ResetGivesStartupGroupItemsWithoutMarks) {
    EXPECT_EQ(MenuGroupItem(MenuGroup::BackColour), 425);
    EXPECT_EQ(MenuGroupItem(MenuGroup::GridColour), 244);
    EXPECT_EQ(MenuGroupItem(MenuGroup::Twilight), 351);
    EXPECT_EQ(MenuGroupItem(MenuGroup::LandColour), 373);
    EXPECT_EQ(MenuGroupItem(MenuGroup::WaterColour), 384);
    EXPECT_EQ(MenuGroupItem(MenuGroup::StandardView), 0);
    EXPECT_EQ(MenuGroupItem(MenuGroup::RefreshTime), 0);
    EXPECT_EQ(CheckedIds(), std::set<int32_t>{});
    EXPECT_TRUE(MenuBarShown());
}

// ShowMenuBar writes both the useMenuBar setting and the mark of kUseMenuBarItem, in both
// directions.
TEST_F(MenuModel, ShowMenuBarStoresTheSwitchAndTheMark) {
    ShowMenuBar(false);
    EXPECT_FALSE(MenuBarShown());
    EXPECT_EQ(displaySettings.useMenuBar, 0);
    EXPECT_FALSE(MenuItemChecked(kUseMenuBarItem));
    ShowMenuBar(true);
    EXPECT_TRUE(MenuBarShown());
    EXPECT_EQ(displaySettings.useMenuBar, 1);
    EXPECT_TRUE(MenuItemChecked(kUseMenuBarItem));
}

// Hiding the menu bar, then restoring the default settings, brings it back.
TEST_F(MenuModel, DefaultSettingsBringTheMenuBarBack) {
    // The defaults are encoded while the bar is still on. Applying them turns useMenuBar back on,
    // and SyncMenuChecks then brings the bar and its mark into line with the settings.
    std::string defaults = EncodeSettings();
    ShowMenuBar(false);
    ApplySettings(defaults);
    SyncMenuChecks();
    EXPECT_TRUE(MenuBarShown());
    EXPECT_TRUE(MenuItemChecked(kUseMenuBarItem));
}

TEST_F(MenuModel, SyncAfterStartupDefaults) {
    // Set before the sync so that item 201 is among the marks.
    displaySettings.mouseButton2 = 1;
    SyncMenuChecks();
    // Standard view (0, 0), mouse button 2, low priority, cross-hair, menu bar,
    // 5 minutes, no twilight, gray background, dark red grid, green land, blue
    // water, meridians and parallels every 30 degrees, polar circles, tropics.
    EXPECT_EQ(CheckedIds(), (std::set<int32_t>{216, 201, 123, 122, 141, 173, 351, 425, 244, 373,
                                               384, 223, 226, 228, 229}));
    EXPECT_EQ(redrawPending, 0); // the view centre did not change
}

TEST_F(MenuModel, SyncFollowsEverySetting) {
    DisplaySettings &s = displaySettings;
    // Marks that the sync must clear.
    SetViewCentre(0, 0);
    SetRefresh(60, time(nullptr));
    for (int32_t id : {310, 330, 340, 320, 201, 121, 114, 123, 122, 221, 224, 227, 228, 229})
        CheckMenuItem(id, true);

    s.VIEWLAT = 90000;
    s.VIEWLON = 0;
    s.SUNLIGHT = 1;
    s.SPACE = 1;
    s.STARLIGHT = 0;
    s.SHADING = 1;
    s.mouseButton2 = 0;
    s.showCalculator = 1;
    s.DESKTOP = 1;
    s.IDLEDRAW = 0;
    s.CROSSHAIR = 0;
    s.useMenuBar = 0;
    // Refresh 0 maps to item 171 and, as checked below, is stored as 1.
    s.REFRESH = 0;
    s.TWILIGHT = 12000;
    s.BACKCOLOR = COLOUR_PALEGRAY;
    s.GRIDCOLOR = COLOUR_BLACK;
    s.LANDCOLOR = COLOUR_WHITE;
    s.WATERCOLOR = COLOUR_GRAY;
    s.gridLon10 = 0;
    s.gridLon15 = 1;
    s.gridLon30 = 0;
    s.gridLat10 = 0;
    s.gridLat15 = 0;
    s.gridLat30 = 0;
    s.gridLat90 = 1;
    s.GRIDPOLAR = 0;
    s.GRIDTROPIC = 1;
    redrawPending = 0;
    SyncMenuChecks();

    EXPECT_EQ(CheckedIds(), (std::set<int32_t>{211, 310, 330, 320, 121, 114, 171, 362, 426, 242,
                                               371, 388, 222, 227, 229}));
    EXPECT_FALSE(MenuBarShown());
    EXPECT_EQ(s.REFRESH, 1); // a stored 0 becomes 1 here
    // The view centre moved from (0, 0) to (90000, 0), yet the sync only checks 211 and requests
    // no redraw.
    EXPECT_EQ(redrawPending, 0);
}

TEST_F(MenuModel, ObserverSeesEveryChangeInOrder) {
    // Because SetUp resets the model first, the remembered land item is 373; the new colour
    // unchecks it before checking 372.
    SetMenuObserver(RecordChange);
    SetLandColour(COLOUR_RED); // the reset remembered 373 (unchecked); it is cleared again
    EnableMenuItem(102, false);
    ShowMenuBar(false);
    std::vector<std::tuple<MenuChangeKind, int32_t, bool>> got;
    for (const MenuChange &c : seenChanges)
        got.emplace_back(c.kind, c.id, c.on);
    // Hiding the bar reports a MenuBar change with id 0 before the uncheck of its item 141.
    std::vector<std::tuple<MenuChangeKind, int32_t, bool>> expected = {
        {MenuChangeKind::Check, 373, false},  {MenuChangeKind::Check, 372, true},
        {MenuChangeKind::Enable, 102, false}, {MenuChangeKind::MenuBar, 0, false},
        {MenuChangeKind::Check, 141, false},
    };
    EXPECT_EQ(got, expected);
}

// Writers on two threads at once: each group ends with exactly one mark, the
// one of the value last stored, and the observer may read the model.
TEST_F(MenuModel, WritersOnTwoThreads) {
    // The observer reads the model from inside the callback; the test would hang if that could not
    // be done while the model is reporting a change.
    SetMenuObserver([](const MenuChange &change) {
        if (change.kind == MenuChangeKind::Check) (void)MenuItemChecked(change.id);
    });
    // Each writer alternates 2000 times, with b on even i and a on odd i. The last call (i = 1999)
    // stores a, so each group must end on the item of its first colour.
    auto writer = [](void (*set)(int32_t), int32_t a, int32_t b) {
        for (int i = 0; i < 2000; ++i)
            set(i % 2 ? a : b);
    };
    std::thread one(writer, SetLandColour, COLOUR_RED, COLOUR_BLUE);
    std::thread two(writer, SetWaterColour, COLOUR_GREEN, COLOUR_CYAN);
    // The test thread itself is the third writer, on the grid group, while the other two threads
    // write land and water.
    writer(SetGridColour, COLOUR_BROWN, COLOUR_PURPLE);
    one.join();
    two.join();
    // Exactly one mark per group survives the concurrent writes.
    EXPECT_EQ(CheckedIds(), (std::set<int32_t>{372, 383, 252}));
}

} // namespace
