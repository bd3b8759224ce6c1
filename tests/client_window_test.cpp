// The client window procedure driven headless through the recording twin of
// the window system: every menu command's effect (settings changed, check
// marks on both menu copies, redraws, boxes, posted messages), the mouse,
// pointer tracking, window placement, desktop mode, help topics and the
// close path.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "macros/command_thread.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "model/globe_placement.h"
#include "platform/headless_window.h"
#include "platform/no_value.h"
#include "profile/profile_store.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "settings/settings_string.h"
#include "settings/settings_table.h"
#include "settings_fields.h"
#include "support/diag_capture.h"
#include "ui/client_window.h"
#include "ui/dialog_hooks.h"
#include "ui/help_topics.h"
#include "ui/menu_commands.h"
#include "ui/mouse.h"
#include "ui/profile_hooks.h"
#include "ui/window_menus.h"

namespace {

// Ends a Drain() loop.
constexpr uint32_t kEndOfDrain = WM_USER + 999;

std::vector<std::pair<uint32_t, intptr_t>> seen; // messages the drain saw

// Records every message and hands it to the client procedure, except the
// command hand-over (no command thread runs here) and the end marker.
intptr_t Recorder(uint32_t msg, intptr_t p1, intptr_t p2) {
    seen.emplace_back(msg, p1);
    if (msg == kEndOfDrain) {
        WsPostMessage(WM_QUIT, 0, 0);
        return 0;
    }
    if (msg == UM_RUNCOMMAND) return 0;
    return ClientWindowProc(msg, p1, p2);
}

// Handles every queued message (and those they post) on this thread.
void Drain() {
    WsPostMessage(kEndOfDrain, 0, 0);
    WsRunLoop(Recorder);
}

bool Saw(uint32_t msg) {
    for (const auto &m : seen)
        if (m.first == msg) return true;
    return false;
}

// The check mark of `id` in both copies: 1, 0, or -1 when they differ.
int Checked(int32_t id) {
    const int bar = HeadlessMenuItem(id, WsMenuAttribute::Checked, HeadlessMenuCopy::Bar);
    const int popUp = HeadlessMenuItem(id, WsMenuAttribute::Checked, HeadlessMenuCopy::PopUp);
    return bar == popUp ? bar : -1;
}
int Enabled(int32_t id) {
    const int bar = HeadlessMenuItem(id, WsMenuAttribute::Enabled, HeadlessMenuCopy::Bar);
    const int popUp = HeadlessMenuItem(id, WsMenuAttribute::Enabled, HeadlessMenuCopy::PopUp);
    return bar == popUp ? bar : -1;
}

FieldMap Changed(const FieldMap &before, const FieldMap &after) {
    FieldMap changed;
    for (const auto &[name, value] : after)
        if (before.at(name) != value) changed[name] = value;
    return changed;
}

// The settings by name, with the grid-line switches and the window's own.
FieldMap AllFields() {
    const DisplaySettings &s = displaySettings;
    FieldMap f = Fields(s);
    f["gridLon10"] = s.gridLon10;
    f["gridLon15"] = s.gridLon15;
    f["gridLon30"] = s.gridLon30;
    f["gridLat10"] = s.gridLat10;
    f["gridLat15"] = s.gridLat15;
    f["gridLat30"] = s.gridLat30;
    f["gridLat90"] = s.gridLat90;
    f["mouseButton2"] = s.mouseButton2;
    f["showCalculator"] = s.showCalculator;
    f["useMenuBar"] = s.useMenuBar;
    return f;
}

bool Logged(const std::string &line) {
    for (const std::string &call : HeadlessCalls())
        if (call == line) return true;
    return false;
}

// A window of 300 x 200 showing a globe of diameter 181 centred at 10°N
// 20°E, active, with the start-up settings, a known time zone, and menus
// built and in line with the settings.
// The profile is written to a private folder.
class ClientWindow : public testing::Test {
  protected:
    std::filesystem::path profileFolder;
    void SetUp() override {
        char folder[] = "/tmp/terrova-client-window-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        profileFolder = folder;
        ProfileSetFolder(profileFolder.string());
        SetDiagQueueName(kNoDiagQueue);
        WsSetImplementation(HeadlessWindowSystem());
        HeadlessReset();
        DisplaySettings &s = displaySettings;
        SetProgramStartSettings(s);
        AssignStartupDefaults(s);
        s.ERRORBOX = 0;
        s.DIAG = s.DIAGMSG = s.TEST = 0;
        s.GMTOFFSET = 0;
        s.DAYOFFSET = 0;
        s.USEROFFSET = 0;
        s.CROSSHAIR = s.IDLEDRAW = s.useMenuBar = 1;
        s.mouseButton2 = 1;
        s.showCalculator = 0;
        s.DESKTOP = 0;
        s.VIEWLAT = 10000;
        s.VIEWLON = 20000;
        s.DIAMETER = 181;
        s.ACTIVE = 1;
        ResetMenuModel();
        SyncMenuChecks();
        UpdateTimer(false, TimerReason::Fast);
        UpdateTimer(false, TimerReason::Refresh);
        ResetDialogHooks();
        ResetProfileHooks();
        ResetMouse();
        SetWindowReady(true);
        HeadlessSetClientSize(300, 200);
        ASSERT_EQ(CreateWindowMenus(), 0);
        Drain();
        seen.clear();
        HeadlessClearCalls();
        HeadlessSetActive(true);
        redrawPending = 0;
    }
    void TearDown() override {
        DetachWindowMenus();
        UpdateTimer(false, TimerReason::Fast);
        UpdateTimer(false, TimerReason::Refresh);
        SetWindowReady(false);
        HeadlessReset();
        displaySettings.DESKTOP = 0;
        displaySettings.DIAMETER = 0;
        SetDiagQueueName("");
        ProfileSetFolder("");
        std::filesystem::remove_all(profileFolder);
    }

    // The menu command `id`, as the menus send it, and what it posted.
    static void Choose(int32_t id) {
        ClientWindowProc(WM_COMMAND, id, kFromMenu);
        Drain();
    }
};

// Every item whose action lies in the settings: the fields it changes, the
// redraw it requests, and the check marks it leaves on both menu copies.
struct SettingCase {
    int32_t id;
    FieldMap changes;
    bool redraw;
    std::vector<std::pair<int32_t, int>> marks; // id, expected check mark
};

TEST_F(ClientWindow, MenuItemsChangeSettingsMarksAndRedraw) {
    const std::vector<SettingCase> cases = {
        {kMakeDesktopItem, {{"DESKTOP", 1}, {"ACTIVE", 0}}, false, {{114, 1}}},
        {kCrossHairItem, {{"CROSSHAIR", 0}}, false, {{122, 0}}},
        {kLowPriorityItem, {{"IDLEDRAW", 0}}, false, {{123, 0}}},
        {171, {{"REFRESH", 1}}, false, {{171, 1}}},
        {172, {{"REFRESH", 60}}, false, {{172, 1}, {171, 0}}},
        {173, {}, false, {{173, 1}}},
        {174, {{"REFRESH", 600}}, false, {{174, 1}}},
        {175, {{"REFRESH", 900}}, false, {{175, 1}}},
        {176, {{"REFRESH", 1200}}, false, {{176, 1}}},
        {177, {{"REFRESH", 1800}}, false, {{177, 1}}},
        {178, {{"REFRESH", 3600}}, false, {{178, 1}}},
        {216, {{"VIEWLAT", 0}, {"VIEWLON", 0}}, true, {{216, 1}}},
        {213, {{"VIEWLAT", 0}, {"VIEWLON", -90000}}, true, {{213, 1}}},
        {214, {{"VIEWLAT", 0}, {"VIEWLON", 90000}}, true, {{214, 1}}},
        {215, {{"VIEWLAT", 0}, {"VIEWLON", 180000}}, true, {{215, 1}}},
        {211, {{"VIEWLAT", 90000}, {"VIEWLON", 0}}, true, {{211, 1}}},
        {212, {{"VIEWLAT", -90000}, {"VIEWLON", 0}}, true, {{212, 1}}},
        {202, {{"VIEWLAT", 0}}, true, {}},
        {203, {{"VIEWLON", 0}}, true, {}},
        {231,
         {{"gridLat10", 1}, {"gridLat30", 0}, {"gridLon10", 1}, {"gridLon30", 0}},
         true,
         {{221, 1}, {224, 1}, {223, 0}}},
        {230,
         {{"gridLat30", 0}, {"gridLon30", 0}, {"GRIDPOLAR", 0}, {"GRIDTROPIC", 0}},
         true,
         {{223, 0}, {226, 0}, {228, 0}, {229, 0}}},
        {221, {{"gridLon10", 1}, {"gridLon30", 0}}, true, {{221, 1}, {223, 0}}},
        {222, {{"gridLon15", 1}, {"gridLon30", 0}}, true, {{222, 1}, {223, 0}}},
        {223, {{"gridLon30", 0}}, true, {{223, 0}}}, // shown: switched off
        {224, {{"gridLat10", 1}, {"gridLat30", 0}}, true, {{224, 1}, {226, 0}}},
        {225, {{"gridLat15", 1}, {"gridLat30", 0}}, true, {{225, 1}}},
        {226, {{"gridLat30", 0}}, true, {{226, 0}}},
        {227, {{"gridLat90", 1}, {"gridLat30", 0}}, true, {{227, 1}, {226, 0}}},
        {228, {{"GRIDPOLAR", 0}}, true, {{228, 0}}},
        {229, {{"GRIDTROPIC", 0}}, true, {{229, 0}}},
        {kSunlightItem, {{"SUNLIGHT", 1}}, true, {{310, 1}}},
        {kSpaceItem, {{"SUNLIGHT", 1}, {"SPACE", 1}}, true, {{310, 1}, {330, 1}}},
        {kStarlightItem,
         {{"SUNLIGHT", 1}, {"SPACE", 1}, {"STARLIGHT", 1}},
         true,
         {{310, 1}, {330, 1}, {340, 1}}},
        {kShadingItem, {{"SHADING", 1}}, true, {{320, 1}}},
        {351, {}, true, {{351, 1}}},
        {352, {{"TWILIGHT", 833}}, true, {{352, 1}, {351, 0}}},
        {356, {{"TWILIGHT", 6000}}, true, {{356, 1}}},
        {362, {{"TWILIGHT", 12000}}, true, {{362, 1}}},
        {368, {{"TWILIGHT", 18000}}, true, {{368, 1}}},
    };
    // The colour items, with their colour codes.
    struct Colour {
        const char *field;
        int32_t id, code;
    };
    const Colour colours[] = {
        {"GRIDCOLOR", 243, 2},   {"GRIDCOLOR", 245, 4},  {"GRIDCOLOR", 247, 1},
        {"GRIDCOLOR", 251, 6},   {"GRIDCOLOR", 253, 3},  {"GRIDCOLOR", 249, 5},
        {"GRIDCOLOR", 244, 10},  {"GRIDCOLOR", 246, 12}, {"GRIDCOLOR", 248, 9},
        {"GRIDCOLOR", 252, 14},  {"GRIDCOLOR", 254, 11}, {"GRIDCOLOR", 250, 13},
        {"GRIDCOLOR", 241, -2},  {"GRIDCOLOR", 255, 8},  {"GRIDCOLOR", 242, -1},
        {"LANDCOLOR", 372, 2},   {"LANDCOLOR", 373, 4},  {"LANDCOLOR", 374, 1},
        {"LANDCOLOR", 376, 6},   {"LANDCOLOR", 377, 3},  {"LANDCOLOR", 375, 5},
        {"LANDCOLOR", 371, -2},  {"LANDCOLOR", 378, 8},  {"LANDCOLOR", 379, -1},
        {"WATERCOLOR", 382, 2},  {"WATERCOLOR", 383, 4}, {"WATERCOLOR", 384, 1},
        {"WATERCOLOR", 386, 6},  {"WATERCOLOR", 387, 3}, {"WATERCOLOR", 385, 5},
        {"WATERCOLOR", 381, -2}, {"WATERCOLOR", 388, 8}, {"WATERCOLOR", 389, -1},
        {"BACKCOLOR", 403, 2},   {"BACKCOLOR", 405, 4},  {"BACKCOLOR", 407, 1},
        {"BACKCOLOR", 421, 6},   {"BACKCOLOR", 423, 3},  {"BACKCOLOR", 409, 5},
        {"BACKCOLOR", 404, 10},  {"BACKCOLOR", 406, 12}, {"BACKCOLOR", 408, 9},
        {"BACKCOLOR", 422, 14},  {"BACKCOLOR", 424, 11}, {"BACKCOLOR", 410, 13},
        {"BACKCOLOR", 401, -2},  {"BACKCOLOR", 425, 8},  {"BACKCOLOR", 426, 15},
        {"BACKCOLOR", 402, -1},
    };
    std::vector<SettingCase> all = cases;
    for (const Colour &c : colours) {
        SettingCase colourCase{c.id, {{c.field, c.code}}, true, {{c.id, 1}}};
        all.push_back(colourCase);
    }
    for (const SettingCase &c : all) {
        SCOPED_TRACE("item " + std::to_string(c.id));
        TearDown();
        SetUp();
        const FieldMap before = AllFields();
        Choose(c.id);
        FieldMap changes = Changed(before, AllFields());
        // A colour item that chooses the colour in force changes nothing.
        FieldMap expected = c.changes;
        for (auto it = expected.begin(); it != expected.end();) {
            ASSERT_TRUE(before.count(it->first)) << it->first;
            it = before.at(it->first) == it->second ? expected.erase(it) : std::next(it);
        }
        EXPECT_EQ(changes, expected);
        EXPECT_EQ(redrawPending != 0, c.redraw);
        for (const auto &[id, mark] : c.marks)
            EXPECT_EQ(Checked(id), mark) << "check mark of " << id;
    }
}

// Items acting on the window's own state, dialogs and the profile.
TEST_F(ClientWindow, WindowItemsCallTheirActions) {
    Choose(kShowCalculatorItem);
    EXPECT_EQ(displaySettings.showCalculator, 1);
    EXPECT_EQ(Checked(kShowCalculatorItem), 1);

    Choose(kUseMenuBarItem);
    EXPECT_EQ(displaySettings.useMenuBar, 0);
    EXPECT_EQ(Checked(kUseMenuBarItem), 0);
    EXPECT_FALSE(HeadlessMenuBarShown());
    Choose(kUseMenuBarItem);
    EXPECT_TRUE(HeadlessMenuBarShown());

    Choose(kMouseButton2Item);
    EXPECT_EQ(displaySettings.mouseButton2, 0);
    EXPECT_EQ(Checked(kMouseButton2Item), 0);

    Choose(131);
    EXPECT_EQ(DialogHookSnapshot().timeZone, 1);
    EXPECT_EQ(DialogHookSnapshot().lastTimeZoneItem, 0);

    Choose(kCommandDialogCommand);
    EXPECT_EQ(DialogHookSnapshot().focusCommandDialog, 1);

    Choose(142);
    Choose(kSaveWindowsItem);
    EXPECT_EQ(ProfileHookLog(), "SW");
    redrawPending = 0;
    Choose(146);
    EXPECT_EQ(ProfileHookLog(), "SWR");
    EXPECT_EQ(redrawPending, 1);

    seen.clear();
    Choose(kHaltMacroItem);
    EXPECT_TRUE(Saw(UM_HALT));

    seen.clear();
    Choose(147);
    EXPECT_TRUE(Saw(WM_CLOSE));
    EXPECT_EQ(ProfileHookLog(), "SWRWS") << "the close path saves windows, then settings";
}

// "Reset settings to defaults" and "Restore settings" apply the recorded
// strings and bring the menus back in line.
TEST_F(ClientWindow, RestoreAndResetSettings) {
    const std::string defaults = EncodeSettings();
    RecordDefaultSettings(defaults);
    Choose(407); // blue background
    Choose(kUseMenuBarItem);
    RecordSavedSettings(EncodeSettings());
    Choose(402); // black background
    redrawPending = 0;
    Choose(143);
    EXPECT_EQ(displaySettings.BACKCOLOR, 1);
    EXPECT_EQ(Checked(407), 1);
    EXPECT_EQ(Checked(402), 0);
    EXPECT_EQ(redrawPending, 1);
    Choose(144);
    EXPECT_EQ(EncodeSettings(), defaults);
    EXPECT_EQ(Checked(425), 1);
    EXPECT_TRUE(HeadlessMenuBarShown()) << "the default shows the menu bar";
}

// Every help item posts its topic, shown with its own title.
TEST_F(ClientWindow, HelpItemsShowTheirTopics) {
    for (const MenuCommandRow &row : MenuCommandTable()) {
        if (row.action != MenuAction::Help) continue;
        SCOPED_TRACE("topic " + std::to_string(row.id));
        seen.clear();
        testing::internal::CaptureStderr();
        Choose(row.id);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Saw(UM_HELP(static_cast<uint32_t>(row.id))));
        EXPECT_EQ(HeadlessLastBox().title, HelpTopic(row.id).title);
        EXPECT_NE(HeadlessLastBox().title, "?");
        EXPECT_NE(HeadlessLastBox().text, "?");
    }
    EXPECT_EQ(HelpTopic(534).title, "Help about colors of land and water");
    EXPECT_EQ(HelpTopic(513).title, "?");
}

// The help key shows the About topic with the formed title.
TEST_F(ClientWindow, HelpKeyShowsTheAboutTopic) {
    testing::internal::CaptureStderr();
    ClientWindowProc(WM_HELP, 0, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(HeadlessLastBox().title, "Terrova 2.18 (32-bit)");
    EXPECT_EQ(HeadlessLastBox().text.rfind("Terrova displays a globe with various lighting and "
                                           "view effects.  \n  \nSelect 'Help' for more "
                                           "details, or see TERROVA.DOC.  \n  \n",
                                           0),
              0u);
}

// Every item and accelerator of the menu has a row in the command table.
TEST_F(ClientWindow, EveryItemHasAnAction) {
    auto hasRow = [](int32_t id) {
        MenuCommandRow row;
        return FindMenuCommand(id, row);
    };
    for (const MenuEntry &entry : MenuTable())
        if (entry.kind == MenuEntryKind::Item) {
            EXPECT_TRUE(hasRow(entry.id)) << entry.id;
        }
    for (const MenuAccelerator &accelerator : MenuAccelerators())
        EXPECT_TRUE(hasRow(accelerator.command)) << accelerator.keys;
}

// With no time zone known and sunlight off, the lighting items ask first; No
// changes nothing, Yes posts UM_TIMEZONE with the item and still changes nothing.
TEST_F(ClientWindow, TimeZoneQuestion) {
    displaySettings.GMTOFFSET = NO_VALUE;
    for (int32_t item : {kSunlightItem, kSpaceItem, kStarlightItem}) {
        SCOPED_TRACE(item);
        const FieldMap before = AllFields();
        HeadlessClearCalls();
        Choose(item); // answered No (the default)
        EXPECT_TRUE(Logged("question Need timezone..."));
        EXPECT_EQ(Changed(before, AllFields()), FieldMap{});
        EXPECT_EQ(redrawPending, 0);
        EXPECT_EQ(DialogHookSnapshot().timeZone, 0);

        HeadlessQueueAnswer(WsAnswer::Yes);
        Choose(item);
        EXPECT_EQ(Changed(before, AllFields()), FieldMap{});
        EXPECT_EQ(DialogHookSnapshot().lastTimeZoneItem, item);
        ResetDialogHooks();
    }
}

// "Show Longitude every 15°" with meridians every 15 degrees shown sends
// "set gridlon 0": no meridians remain.
TEST_F(ClientWindow, ChosenSpacingThatIsShownRemovesTheLines) {
    ASSERT_EQ(RunCommand("set gridlon 15"), 0);
    Choose(222);
    EXPECT_EQ(displaySettings.gridLon10 + displaySettings.gridLon15 + displaySettings.gridLon30, 0);
    for (int32_t id : {221, 222, 223})
        EXPECT_EQ(Checked(id), 0) << id;
    EXPECT_EQ(redrawPending, 1);
}

// Sunlight switched off from the menu stops the refresh reason.
TEST_F(ClientWindow, SunlightOffStopsTheRefresh) {
    Choose(kSunlightItem);
    UpdateTimer(true, TimerReason::Refresh);
    Choose(kSunlightItem);
    EXPECT_EQ(displaySettings.SUNLIGHT, 0);
    EXPECT_FALSE(TimerReasonOn(TimerReason::Refresh));
}

// The run-macro dialog: the chooser's title, button and pattern; a chosen
// file handed over as "macro NAME"; a name beyond 194 characters refused.
TEST_F(ClientWindow, RunMacroDialog) {
    Choose(kRunMacroItem);
    EXPECT_EQ(HeadlessCalls(),
              std::vector<std::string>{"chooseFile Run Terrova macro...|Run|*.trv"});
    EXPECT_FALSE(Saw(UM_RUNCOMMAND)) << "cancelled";

    const std::string name = "/home/user/macros/" + std::string(176, 'm'); // 194 characters
    HeadlessSetFileChoice(kWsFileChosen, name);
    Choose(kRunMacroItem);
    EXPECT_TRUE(Saw(UM_RUNCOMMAND));
    EXPECT_EQ(pendingCommand, "macro " + name);
    EXPECT_EQ(DialogHookSnapshot().hideCommandDialog, 1);
    SetPendingCommand("");

    seen.clear();
    HeadlessSetFileChoice(kWsFileChosen, name + "x");
    testing::internal::CaptureStderr();
    Choose(kRunMacroItem);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Saw(UM_RUNCOMMAND));
    EXPECT_EQ(pendingCommand, "");
    EXPECT_EQ(HeadlessLastBox().title, "Run Terrova macro...");
}

// Button 1 on the globe of an inactive window only activates it; the next
// click selects a point; a click off the globe of an active window sounds
// the warning alarm.
TEST_F(ClientWindow, ButtonOne) {
    displaySettings.ACTIVE = 0;
    HeadlessSetActive(false);
    EXPECT_EQ(ClientWindowProc(WM_BUTTON1DOWN, 150, 100), 1);
    Drain();
    EXPECT_EQ(displaySettings.ACTIVE, 1);
    EXPECT_EQ(DialogHookSnapshot().selectPoint, 0);
    EXPECT_FALSE(Logged("alarm warning"));

    int32_t longitude, latitude;
    ASSERT_EQ(PEL2LL(150, 100, longitude, latitude), 0);
    EXPECT_EQ(ClientWindowProc(WM_BUTTON1DOWN, 150, 100), 1);
    EXPECT_EQ(DialogHookSnapshot().selectPoint, 1);
    EXPECT_EQ(DialogHookSnapshot().lastLongitude, longitude);
    EXPECT_EQ(DialogHookSnapshot().lastLatitude, latitude);

    ClientWindowProc(WM_BUTTON1DOWN, 5, 5);
    EXPECT_TRUE(Logged("alarm warning"));
    EXPECT_EQ(DialogHookSnapshot().selectPoint, 1);

    ClientWindowProc(WM_BUTTON1DBLCLK, 150, 100);
    EXPECT_EQ(DialogHookSnapshot().fixedPoint, 1);
}

// Button 2 off the globe opens the pop-up menu 8 pels left of and below the
// pointer, even in an inactive window; on the globe it centres the view
// when allowed, sounds the alarm in an inactive window, and otherwise does
// nothing.
TEST_F(ClientWindow, ButtonTwo) {
    displaySettings.ACTIVE = 0;
    HeadlessSetActive(false);
    ClientWindowProc(WM_BUTTON2DOWN, 20, 30);
    EXPECT_TRUE(Logged("popUpMenu 12 22"));
    Drain();

    displaySettings.ACTIVE = 0;
    HeadlessSetActive(false);
    HeadlessClearCalls();
    ClientWindowProc(WM_BUTTON2DOWN, 160, 100);
    EXPECT_TRUE(Logged("alarm warning"));
    EXPECT_EQ(displaySettings.VIEWLON, 20000);
    Drain();

    HeadlessClearCalls();
    displaySettings.mouseButton2 = 0;
    ClientWindowProc(WM_BUTTON2DOWN, 160, 100);
    EXPECT_FALSE(Logged("alarm warning"));
    EXPECT_EQ(displaySettings.VIEWLON, 20000);
    EXPECT_EQ(redrawPending, 0);

    displaySettings.mouseButton2 = 1;
    Choose(216);
    EXPECT_EQ(Checked(216), 1);
    int32_t longitude, latitude;
    ASSERT_EQ(PEL2LL(160, 100, longitude, latitude), 0);
    ClientWindowProc(WM_BUTTON2DOWN, 160, 100);
    EXPECT_EQ(displaySettings.VIEWLON, longitude) << "the clicked point is the centre";
    EXPECT_EQ(displaySettings.VIEWLAT, latitude);
    EXPECT_EQ(Checked(216), 0) << "no standard view any more";
    EXPECT_EQ(redrawPending, 1);
}

// The pointer over the globe: tracking starts the fast timer reason and
// shows the cross-hair and the position; off the globe the arrow; a tick
// with the pointer gone stops tracking; deactivation stops it too.
TEST_F(ClientWindow, PointerTracking) {
    displaySettings.showCalculator = 1;
    EXPECT_EQ(ClientWindowProc(WM_MOUSEMOVE, 150, 100), 0);
    EXPECT_TRUE(PointerTracking());
    EXPECT_TRUE(TimerReasonOn(TimerReason::Fast));
    EXPECT_EQ(HeadlessFrameSnapshot().pointer, WsPointerShape::CrossHair);
    EXPECT_EQ(DialogHookSnapshot().showPosition, 1);
    ClientWindowProc(WM_MOUSEMOVE, 150, 100);
    EXPECT_EQ(DialogHookSnapshot().showPosition, 1) << "same position, not shown again";

    EXPECT_EQ(ClientWindowProc(WM_MOUSEMOVE, 2, 2), 1);
    EXPECT_EQ(HeadlessFrameSnapshot().pointer, WsPointerShape::Arrow);
    EXPECT_EQ(DialogHookSnapshot().clearPosition, 1);

    // The timer finds the pointer over the globe, then off the client window.
    HeadlessSetPointerInfo({0, 0, true, 151, 100});
    ClientWindowProc(WM_TIMER, kWindowTimerId, 0);
    EXPECT_EQ(DialogHookSnapshot().showPosition, 2);
    EXPECT_TRUE(PointerTracking());
    HeadlessSetPointerInfo({0, 0, true, 300, 100});
    ClientWindowProc(WM_TIMER, kWindowTimerId, 0);
    EXPECT_FALSE(PointerTracking());
    EXPECT_FALSE(TimerReasonOn(TimerReason::Fast));

    ClientWindowProc(WM_MOUSEMOVE, 150, 100);
    ClientWindowProc(WM_ACTIVATE, 0, 0);
    EXPECT_EQ(displaySettings.ACTIVE, 0);
    EXPECT_FALSE(PointerTracking());
    ClientWindowProc(WM_MOUSEMOVE, 150, 100);
    ClientWindowProc(WM_MENUSELECT, 0, 0);
    EXPECT_FALSE(PointerTracking());
    displaySettings.CROSSHAIR = 0;
    ClientWindowProc(WM_MOUSEMOVE, 150, 100);
    EXPECT_EQ(HeadlessFrameSnapshot().pointer, WsPointerShape::Arrow);
}

// The window size rule: a redraw only when the globe's diameter can change.
TEST_F(ClientWindow, SizeChangesRedrawOnlyWhenTheDiameterCanChange) {
    struct Case {
        int32_t fromW, fromH, toW, toH;
        bool redraw;
    };
    const Case cases[] = {
        {300, 200, 300, 199, false}, // 200 -> 199
        {300, 199, 300, 198, true},  // 199 -> 198
        {300, 200, 400, 200, false}, // the smaller side unchanged
        {300, 200, 300, 201, true},  {201, 300, 199, 300, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.toW) + " x " + std::to_string(c.toH));
        HeadlessSetClientSize(c.fromW, c.fromH);
        Drain();
        redrawPending = 0;
        HeadlessSetClientSize(c.toW, c.toH);
        Drain();
        EXPECT_EQ(redrawPending != 0, c.redraw);
        EXPECT_EQ(displaySettings.clientWidth, c.toW);
    }
}

// MakeSquare keeps the frame's top-left corner and makes the client area the
// largest odd square, at most 1023; an odd square is left alone.
TEST_F(ClientWindow, MakeSquare) {
    struct Case {
        int32_t w, h, side;
    };
    for (const Case &c : {Case{300, 200, 199}, Case{2000, 1500, 1023}, Case{199, 199, 199}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        HeadlessSetClientSize(c.w, c.h);
        Drain();
        const WsRect before = HeadlessFrameSnapshot().rect;
        HeadlessClearCalls();
        Choose(111);
        int32_t w, h;
        WsClientSize(w, h);
        EXPECT_EQ(w, c.side);
        EXPECT_EQ(h, c.side);
        const WsRect after = HeadlessFrameSnapshot().rect;
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        if (c.w == c.side && c.h == c.side) {
            EXPECT_TRUE(HeadlessCalls().empty());
        }
    }
}

// Full screen: the client area is the screen; quarter screen: its middle half.
TEST_F(ClientWindow, FullAndQuarterScreen) {
    HeadlessSetScreen(1280, 1024, {100, 100, 740, 580});
    displaySettings.showCalculator = 1;
    Choose(112);
    int32_t w, h;
    WsClientSize(w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(displaySettings.showCalculator, 0);
    EXPECT_TRUE(HeadlessFrameSnapshot().programIcon);
    Choose(113);
    WsClientSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 512);
    EXPECT_TRUE(Logged("placeFrame 316 252 964 812")); // 320..960 x 256..768, decorations and bar
}

// Minimizing disables "Save windows" and hides the dialogs; restoring
// enables it again without showing them.
TEST_F(ClientWindow, MinimizeAndRestore) {
    displaySettings.showCalculator = 1;
    WsFrameAction(WsFrameOp::Minimize);
    Drain();
    EXPECT_EQ(Enabled(kSaveWindowsItem), 0);
    EXPECT_EQ(displaySettings.showCalculator, 0);
    EXPECT_EQ(DialogHookSnapshot().hideCommandDialog, 1);
    EXPECT_FALSE(HeadlessFrameSnapshot().programIcon);
    WsFrameAction(WsFrameOp::Restore);
    Drain();
    EXPECT_EQ(Enabled(kSaveWindowsItem), 1);
    EXPECT_EQ(displaySettings.showCalculator, 0);
    EXPECT_TRUE(HeadlessFrameSnapshot().programIcon);
}

// Desktop mode: "Make desktop" disables the four menus and sinks the window;
// activating it sends it back at the next tick; a click asks to leave, and
// Cancel keeps the mode; OK leaves it, and a full-screen window returns to
// the shell's default place.
TEST_F(ClientWindow, DesktopMode) {
    const WsRect shellDefault = {100, 100, 740, 580};
    HeadlessSetScreen(1280, 1024, shellDefault);
    Choose(112);
    Choose(kMakeDesktopItem);
    EXPECT_EQ(displaySettings.DESKTOP, 1);
    for (int32_t id : {kOptionsMenuId, kViewsMenuId, kLightingMenuId, kHelpMenuId})
        EXPECT_EQ(Enabled(id), 0) << id;
    EXPECT_TRUE(Logged("frameAction ToBottom"));
    EXPECT_TRUE(TimerReasonOn(TimerReason::Fast));
    EXPECT_EQ(displaySettings.ACTIVE, 0);

    // Moves are ignored; activation is undone by the next tick.
    EXPECT_EQ(ClientWindowProc(WM_MOUSEMOVE, 150, 100), 1);
    EXPECT_FALSE(PointerTracking());
    WsFrameAction(WsFrameOp::Activate);
    Drain();
    EXPECT_EQ(displaySettings.ACTIVE, 1);
    HeadlessClearCalls();
    ClientWindowProc(WM_TIMER, kWindowTimerId, 0);
    Drain();
    EXPECT_TRUE(Logged("frameAction ToBottom"));
    EXPECT_EQ(displaySettings.ACTIVE, 0);
    // Inactive with the desktop below: nothing; another window below: sink.
    HeadlessClearCalls();
    ClientWindowProc(WM_TIMER, kWindowTimerId, 0);
    EXPECT_FALSE(Logged("frameAction ToBottom"));
    HeadlessSetWindowBelow(WsBelow::Other);
    ClientWindowProc(WM_TIMER, kWindowTimerId, 0);
    EXPECT_TRUE(Logged("frameAction ToBottom"));

    // A click asks; Cancel keeps the mode and its timer.
    HeadlessClearCalls();
    EXPECT_EQ(ClientWindowProc(WM_BUTTON1DOWN, 150, 100), 0);
    EXPECT_TRUE(Logged("question Terrova leaving desktop"));
    EXPECT_EQ(displaySettings.DESKTOP, 1);
    EXPECT_TRUE(TimerReasonOn(TimerReason::Fast));
    HeadlessQueueAnswer(WsAnswer::Ok);
    ClientWindowProc(WM_BUTTON2DOWN, 150, 100);
    Drain();
    EXPECT_EQ(displaySettings.DESKTOP, 0);
    EXPECT_EQ(Checked(kMakeDesktopItem), 0);
    EXPECT_FALSE(TimerReasonOn(TimerReason::Fast));
    for (int32_t id : {kOptionsMenuId, kViewsMenuId, kLightingMenuId, kHelpMenuId})
        EXPECT_EQ(Enabled(id), 1) << id;
    const WsRect frame = HeadlessFrameSnapshot().rect;
    EXPECT_EQ(frame.left, shellDefault.left);
    EXPECT_EQ(frame.top, shellDefault.top);
    EXPECT_EQ(displaySettings.ACTIVE, 1);
}

// A fast tick with neither tracking nor desktop mode holding the reason
// lowers no window (only desktop mode keeps the window at the bottom).
TEST_F(ClientWindow, FastTickOutsideDesktopModeLowersNothing) {
    UpdateTimer(true, TimerReason::Fast);
    displaySettings.ACTIVE = 1;
    HeadlessSetWindowBelow(WsBelow::Other);
    ClientWindowProc(WM_TIMER, kWindowTimerId, 0);
    ClientWindowProc(WM_PAINT, 0, 0);
    EXPECT_FALSE(Logged("frameAction ToBottom"));
}

// SET DESKTOP from a command enters and leaves the mode through the messages.
TEST_F(ClientWindow, SetDesktopFromACommand) {
    RunCommand("set desktop on");
    Drain();
    EXPECT_EQ(Enabled(kViewsMenuId), 0);
    RunCommand("set desktop off");
    Drain();
    EXPECT_EQ(Enabled(kViewsMenuId), 1);
    EXPECT_EQ(displaySettings.DESKTOP, 0);
}

// Menus built after the model changed show the model's state on both copies.
TEST_F(ClientWindow, NewMenusShowTheModel) {
    DetachWindowMenus();
    EnableMenuItem(kHaltMacroItem, false);
    ShowMenuBar(false);
    ASSERT_EQ(CreateWindowMenus(), 0);
    EXPECT_EQ(Enabled(kHaltMacroItem), 0);
    EXPECT_EQ(Enabled(kRunMacroItem), 1);
    EXPECT_EQ(Checked(425), 1) << "the default background";
    EXPECT_EQ(Checked(kUseMenuBarItem), 0);
    EXPECT_FALSE(HeadlessMenuBarShown());
    EXPECT_EQ(Checked(534), 0) << "an id standing in three menus";
}

// A change of the menu model made on another thread reaches the menus only
// through the window thread.
TEST_F(ClientWindow, MenuChangesFromAnotherThreadArePosted) {
    const int violations = WsThreadViolations();
    std::thread window([] { WsRunLoop(Recorder); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (WsOnWindowThread() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(WsOnWindowThread()) << "the loop runs on the other thread";
    // SET as the command thread runs it.
    EXPECT_EQ(RunCommand("set crosshair off"), 0);
    EXPECT_EQ(RunCommand("set gridcolor red"), 0);
    WsPostMessage(kEndOfDrain, 0, 0);
    window.join();
    EXPECT_TRUE(Saw(UM_MENUCHANGE));
    EXPECT_EQ(Checked(kCrossHairItem), 0);
    EXPECT_EQ(Checked(243), 1);
    EXPECT_EQ(Checked(244), 0);
    EXPECT_EQ(WsThreadViolations(), violations) << "no menu operation off the window thread";
}

// The close message and the session's end save windows, then settings, and
// end the loop; UM_NOMAP ends it without saving.
TEST_F(ClientWindow, ClosePaths) {
    for (uint32_t msg : {WM_CLOSE, WM_SAVEAPPLICATION}) {
        ResetProfileHooks();
        seen.clear();
        ClientWindowProc(msg, 0, 0);
        EXPECT_EQ(ProfileHookLog(), "WS");
        WsRunLoop(Recorder); // ends only on the WM_QUIT posted
        EXPECT_TRUE(seen.empty());
    }
    ResetProfileHooks();
    testing::internal::CaptureStderr();
    WsPostMessage(UM_NOMAP, 0, 0);
    Drain();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ProfileHookLog(), "");
    EXPECT_EQ(HeadlessLastBox().title, "Ending Terrova...");
    EXPECT_EQ(HeadlessLastBox().text, "Sorry, could not create world bitmap");
}

} // namespace
