// Tests of SET: every item's value kind, checks, result codes and messages
// (read back from a private diagnostic queue, as with ERRORBOX off), exactly
// which settings each command changes, the lighting switches' chain, the menu
// check marks, and the side effects on the title, desktop mode, the drawing
// thread's priority and redraw requests.
#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "commands/command_handlers.h"
#include "diag/diag_print.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "model/font_table.h"
#include "platform/headless_window.h"
#include "platform/window_system.h"
#include "runtime/messages.h"
#include "runtime/redraw.h"
#include "runtime/threads.h"
#include "settings/settings_table.h"
#include "settings_fields.h"
#include "support/diag_capture.h"

namespace {

// The fields whose values differ, with their new values.
FieldMap Changed(const FieldMap &before, const FieldMap &after) {
    // Only fields whose value differs are kept, each with its new value. A name present in `after`
    // but missing from `before` makes `at` throw std::out_of_range, so both maps must come from
    // Fields on the same kind of settings.
    FieldMap changed;
    for (const auto &[name, value] : after)
        if (before.at(name) != value) changed[name] = value;
    return changed;
}

// One SET case: `rest` is the text after "SET ", `result` is CommandSet's expected return, `lines`
// are the diagnostic lines it must write, and `changes` maps each field it must alter to its new
// value. Every field left out must stay as ResetSettings left it.
struct Case {
    const char *rest;
    int32_t result;
    std::vector<std::string> lines;
    FieldMap changes;
};

// The settings after start-up with a known time zone (UTC), the menu checks
// in line with them, results written as diagnostic lines to a private queue.
class SetItems : public testing::Test {
  protected:
    void SetUp() override {
        // The capture is checked first, because every case reads its results back from this queue.
        ASSERT_TRUE(diag_.ok()) << std::strerror(errno);
        // The headless window system is installed before ResetSettings, so the title, menu and
        // timer calls made while resetting reach it.
        WsSetImplementation(HeadlessWindowSystem());
        ResetSettings();
    }
    void TearDown() override {
        // Stops the refresh timer and clears the headless state, so that no later test inherits
        // this test's timer or recorded window state.
        UpdateTimer(false, TimerReason::Refresh);
        HeadlessReset();
    }

    void ResetSettings() {
        DisplaySettings &s = displaySettings;
        SetProgramStartSettings(s);
        AssignStartupDefaults(s);
        s.ERRORBOX = 0;
        s.DIAG = 0;
        s.DIAGMSG = 0;
        s.TEST = 0;
        // GMTOFFSET 0 gives a known time zone. With NO_VALUE, the lighting items refuse, as
        // LightingWithoutTimeZone shows.
        s.GMTOFFSET = 0;
        s.DAYOFFSET = 0;
        s.USEROFFSET = 0;
        s.MARGIN = 0;
        // The marker '+' and FONT 1 are the starting values that "MARKER +" and "FONT default"
        // must leave unchanged.
        s.MARKER = '+';
        s.FONT = 1;
        s.TITLE.Set("Terrova");
        s.GRAPHICS = s.MARKERS = s.LABELS = s.CLOCKS = s.CLOCKDAY = 1;
        s.CLOCKCIVIL = 0;
        s.SHOWDRAW = s.CROSSHAIR = s.IDLEDRAW = s.useMenuBar = 1;
        // The menu model is rebuilt and then synchronised, so each check mark matches the settings
        // above before any SET runs.
        ResetMenuModel();
        SyncMenuChecks();
        HeadlessReset();
        UpdateTimer(false, TimerReason::Refresh);
        // Cleared here so that RunCases sees only a redraw request made by the SET under test.
        redrawPending = 0;
        // Drops the diagnostic lines left by start-up or by the previous case.
        Lines();
    }

    // SET with `rest` as the interpreter hands it over (the line after "SET ").
    static int32_t Set(const std::string &rest) {
        // CommandSet is given a modifiable string, so the const argument is copied first.
        std::string line = rest;
        return CommandSet(line);
    }

    // The texts of every diagnostic line written since the last call.
    std::vector<std::string> Lines() { return diag_.Lines(20); }

    // Runs each case from the same starting settings: result, messages,
    // exactly the fields changed, and a redraw request only when the view moved.
    void RunCases(const std::vector<Case> &cases) {
        for (const Case &c : cases) {
            // Every case starts from fresh settings, so one case's change never leaks into the
            // next.
            ResetSettings();
            FieldMap before = Fields(displaySettings);
            EXPECT_EQ(Set(c.rest), c.result) << c.rest;
            EXPECT_EQ(Lines(), c.lines) << c.rest;
            FieldMap changes = Changed(before, Fields(displaySettings));
            EXPECT_EQ(changes, c.changes) << c.rest;
            // A redraw is expected only when a view field actually changed. For example, "VIEWLAT
            // 0" leaves VIEWLAT at its reset value of 0, so no field changes and redrawPending
            // must stay 0.
            bool viewMoved = changes.count("VIEWLAT") + changes.count("VIEWLON") > 0;
            EXPECT_EQ(redrawPending, viewMoved ? 1 : 0) << c.rest;
        }
    }

    DiagCapture diag_{"set"};
};

TEST_F(SetItems, ItemNamesAndWordValues) {
    // Result codes seen here are 2 for no item, 1 for an unknown item (its message is followed by
    // an empty line), 3 for a bad value and 4 for junk. Item names are upper-cased in messages,
    // but value text is quoted as typed.
    std::vector<Case> cases = {
        {"", 2, {"=> No item given.  Try 'SET item value'"}, {}},
        {"   ", 2, {"=> No item given.  Try 'SET item value'"}, {}},
        {"SUNSHINE ON", 1, {"=> 'SUNSHINE' is an unknown item for SET", ""}, {}},
        {"sunShine on", 1, {"=> 'SUNSHINE' is an unknown item for SET", ""}, {}},
        {"SUN ON", 1, {"=> 'SUN' is an unknown item for SET", ""}, {}},
        {"diag on", 0, {}, {{"DIAG", 1}}},
        {"  Diag   ON", 0, {}, {{"DIAG", 1}}},
        {"diag yes", 3, {"=> 'yes' should be ON, OFF, or INVERT for SET DIAG"}, {}},
        {"DIAG", 3, {"=> '' should be ON, OFF, or INVERT for SET DIAG"}, {}},
        {"DIAG ON X", 4, {"=> 'X' junk found on SET DIAG"}, {}},
        {"DIAG ON  X", 4, {"=> ' X' junk found on SET DIAG"}, {}},
        {"DIAG YES X", 4, {"=> 'X' junk found on SET DIAG"}, {}}, // junk is found first
        {"DIAG ON   ", 0, {}, {{"DIAG", 1}}},
        {"DIAG INVERT", 0, {}, {{"DIAG", 1}}},
        {"DIAG off", 0, {}, {}},
    };
    // "DIAG YES X" returns 4, not 3, so junk is checked before the word value. "DIAG ON  X"
    // reports ' X', so the junk keeps its spaces after the first separator. Trailing spaces alone
    // are not junk.
    RunCases(cases);
}

TEST_F(SetItems, PlainSwitches) {
    // Expected changes depend on the reset values. CLOCKDAY starts at 1, so INVERT gives 0.
    // ERRORBOX starts at 0, so OFF changes nothing.
    std::vector<Case> cases = {
        {"MARKERS OFF", 0, {}, {{"MARKERS", 0}}},
        {"GRAPHICS OFF", 0, {}, {{"GRAPHICS", 0}}},
        {"CLOCKS OFF", 0, {}, {{"CLOCKS", 0}}},
        {"CLOCKCIVIL ON", 0, {}, {{"CLOCKCIVIL", 1}}},
        {"CLOCKDAY INVERT", 0, {}, {{"CLOCKDAY", 0}}},
        {"LABELS OFF", 0, {}, {{"LABELS", 0}}},
        {"DIAGMSG ON", 0, {}, {{"DIAGMSG", 1}}},
        {"ERRORBOX OFF", 0, {}, {}},
        {"SHOWDRAW OFF", 0, {}, {{"SHOWDRAW", 0}}},
        {"CROSSHAIR OFF", 0, {}, {{"CROSSHAIR", 0}}},
        {"IDLEDRAW OFF", 0, {}, {{"IDLEDRAW", 0}}},
        {"GRIDPOLAR OFF", 0, {}, {{"GRIDPOLAR", 0}}},
        {"GRIDTROPIC INVERT", 0, {}, {{"GRIDTROPIC", 0}}},
        {"SHADING ON", 0, {}, {{"SHADING", 1}}},
        {"TEST ON", 0, {}, {{"TEST", 1}}},
        {"DESKTOP ON", 0, {}, {{"DESKTOP", 1}}},
        {"SHADING maybe", 3, {"=> 'maybe' should be ON, OFF, or INVERT for SET SHADING"}, {}},
    };
    RunCases(cases);
}

TEST_F(SetItems, NumbersAndDegrees) {
    // MARGIN and TWILIGHT are stored in thousandths: "MARGIN 49.999" becomes 49999 and "TWILIGHT
    // 0.833" becomes 833. MARGIN accepts values from 0 up to but not including 50. USEROFFSET
    // accepts values from -31622400 to 31622400 inclusive. "REFRESH 0" is stored as 1. A degree
    // value may take an N or S suffix for VIEWLAT, or a W suffix for VIEWLON, and a southern or
    // western value becomes negative.
    std::vector<Case> cases = {
        {"MARGIN 49.999", 0, {}, {{"MARGIN", 49999}}},
        {"MARGIN 10", 0, {}, {{"MARGIN", 10000}}},
        {"MARGIN 0", 0, {}, {}},
        {"MARGIN 50", 3, {"=> '50' is not valid for SET MARGIN"}, {}},
        {"MARGIN 0.0005", 3, {"=> '0.0005' is not valid for SET MARGIN"}, {}},
        {"MARGIN -0.001", 3, {"=> '-0.001' is not valid for SET MARGIN"}, {}},
        {"MARGIN", 3, {"=> '' is not valid for SET MARGIN"}, {}},
        {"USEROFFSET 31622400", 0, {}, {{"USEROFFSET", 31622400}}},
        {"USEROFFSET -31622400", 0, {}, {{"USEROFFSET", -31622400}}},
        {"USEROFFSET 31622401", 3, {"=> '31622401' is not valid for SET USEROFFSET"}, {}},
        {"USEROFFSET -31622401", 3, {"=> '-31622401' is not valid for SET USEROFFSET"}, {}},
        {"USEROFFSET 1h", 3, {"=> '1h' is not valid for SET USEROFFSET"}, {}},
        {"REFRESH 0", 0, {}, {{"REFRESH", 1}}},
        {"REFRESH 86400", 0, {}, {{"REFRESH", 86400}}},
        {"REFRESH 86401", 3, {"=> '86401' is not a valid time for SET REFRESH"}, {}},
        {"REFRESH -1", 3, {"=> '-1' is not a valid time for SET REFRESH"}, {}},
        {"REFRESH 60 s", 4, {"=> 's' junk found on SET REFRESH"}, {}},
        {"TWILIGHT 6", 0, {}, {{"TWILIGHT", 6000}}},
        {"TWILIGHT 18", 0, {}, {{"TWILIGHT", 18000}}},
        {"TWILIGHT 0.833", 0, {}, {{"TWILIGHT", 833}}},
        {"TWILIGHT -1", 3, {"=> Degrees may not be negative in SET TWILIGHT"}, {}},
        {"TWILIGHT 18.5", 3, {"=> '18.5' is not valid degrees for SET TWILIGHT"}, {}},
        {"TWILIGHT 6N", 3, {"=> '6N' is not valid degrees for SET TWILIGHT"}, {}},
        {"VIEWLAT 91", 3, {"=> '91' is not valid degrees for SET VIEWLAT"}, {}},
        {"VIEWLAT 45S", 0, {}, {{"VIEWLAT", -45000}}},
        {"VIEWLAT 51.5", 0, {}, {{"VIEWLAT", 51500}}},
        {"VIEWLAT 0", 0, {}, {}}, // unchanged: no redraw
        {"VIEWLAT 10E", 3, {"=> '10E' is not valid degrees for SET VIEWLAT"}, {}},
        {"VIEWLON 170W", 0, {}, {{"VIEWLON", -170000}}},
        {"VIEWLON -180", 0, {}, {{"VIEWLON", -180000}}},
        {"VIEWLON 181", 3, {"=> '181' is not valid degrees for SET VIEWLON"}, {}},
    };
    RunCases(cases);
}

TEST_F(SetItems, ColoursGridAndMarker) {
    // Both spellings, COLOUR and COLOR, are accepted and recorded under the COLOR field. Each item
    // has its own set of names: PALEGRAY is valid for BACKCOLOR but not for DRAWCOLOR, and black
    // is stored as -1. The reset state has gridLon30 and gridLat30 set, so choosing 30 changes
    // nothing and any other choice clears that flag.
    std::vector<Case> cases = {
        {"LANDCOLOR DARKRED", 3, {"=> 'DARKRED' is not valid for SET LANDCOLOR"}, {}},
        {"LANDCOLOUR black", 0, {}, {{"LANDCOLOR", -1}}},
        {"WATERCOLOUR grey", 0, {}, {{"WATERCOLOR", 8}}},
        {"WATERCOLOR BROWN", 3, {"=> 'BROWN' is not valid for SET WATERCOLOR"}, {}},
        {"BACKCOLOR PALEGRAY", 0, {}, {{"BACKCOLOR", 15}}},
        {"BACKCOLOUR darkblue", 0, {}, {{"BACKCOLOR", 9}}},
        {"GRIDCOLOUR BLACK", 0, {}, {{"GRIDCOLOR", -1}}},
        {"GRIDCOLOR PALEGREY", 3, {"=> 'PALEGREY' is not valid for SET GRIDCOLOR"}, {}},
        {"DRAWCOLOR PALEGRAY", 3, {"=> 'PALEGRAY' is not valid for SET DRAWCOLOR"}, {}},
        {"DRAWCOLOUR magenta", 0, {}, {{"DRAWCOLOR", 3}}},
        {"TRACKCOLOUR brown", 0, {}, {{"TRACKCOLOR", 14}}},
        {"TRACKCOLOR ORANGE", 3, {"=> 'ORANGE' is not valid for SET TRACKCOLOR"}, {}},
        {"GRIDLON 15", 0, {}, {{"gridLon15", 1}, {"gridLon30", 0}}},
        {"GRIDLON 10", 0, {}, {{"gridLon10", 1}, {"gridLon30", 0}}},
        {"GRIDLON 0", 0, {}, {{"gridLon30", 0}}},
        {"GRIDLON 30", 0, {}, {}},
        {"GRIDLON 90", 3, {"=> '90' is not valid for SET GRIDLON"}, {}},
        {"GRIDLON 20", 3, {"=> '20' is not valid for SET GRIDLON"}, {}},
        {"GRIDLAT 90", 0, {}, {{"gridLat90", 1}, {"gridLat30", 0}}},
        {"GRIDLAT 15", 0, {}, {{"gridLat15", 1}, {"gridLat30", 0}}},
        {"GRIDLAT 0", 0, {}, {{"gridLat30", 0}}},
        {"GRIDLAT 45", 3, {"=> '45' is not valid for SET GRIDLAT"}, {}},
        {"GRIDLAT", 3, {"=> '' is not valid for SET GRIDLAT"}, {}},
        {"MARKER OFF", 0, {}, {{"MARKER", ' '}}},
        {"MARKER x", 0, {}, {{"MARKER", 'x'}}},
        {"MARKER X", 0, {}, {{"MARKER", 'X'}}},
        {"MARKER .", 0, {}, {{"MARKER", '.'}}},
        {"MARKER +", 0, {}, {}},
        {"MARKER *", 1, {"=> '* is not valid for SET MARKER"}, {}},
        {"MARKER XX", 1, {"=> 'XX is not valid for SET MARKER"}, {}},
        {"MARKER", 1, {"=> ' is not valid for SET MARKER"}, {}},
        {"MARKER x y", 4, {"=> 'y' junk found on SET MARKER"}, {}},
    };
    RunCases(cases);
}

TEST_F(SetItems, LightingChain) {
    // The three switches form a chain. Turning a later one on also turns on the ones before it:
    // STARLIGHT ON sets SPACE and SUNLIGHT. SPACE OFF from the all-off reset state changes
    // nothing.
    std::vector<Case> cases = {
        {"STARLIGHT ON", 0, {}, {{"SUNLIGHT", 1}, {"SPACE", 1}, {"STARLIGHT", 1}}},
        {"SPACE ON", 0, {}, {{"SUNLIGHT", 1}, {"SPACE", 1}}},
        {"SUNLIGHT ON", 0, {}, {{"SUNLIGHT", 1}}},
        {"SUNLIGHT INVERT", 0, {}, {{"SUNLIGHT", 1}}},
        {"SPACE OFF", 0, {}, {}},
        {"SUNLIGHT BRIGHT", 3, {"=> 'BRIGHT' should be ON, OFF, or INVERT for SET SUNLIGHT"}, {}},
    };
    RunCases(cases);

    // From all three on.
    auto allOn = [this] {
        // A failed ASSERT inside this lambda returns only from the lambda, and the test then goes
        // on to the next step.
        ResetSettings();
        ASSERT_EQ(Set("STARLIGHT ON"), 0);
    };
    allOn();
    // Turning an earlier switch off clears every switch after it, while a later switch turned off
    // leaves the earlier ones on.
    EXPECT_EQ(Set("SUNLIGHT OFF"), 0);
    EXPECT_EQ(displaySettings.SUNLIGHT + displaySettings.SPACE + displaySettings.STARLIGHT, 0);
    allOn();
    EXPECT_EQ(Set("SPACE OFF"), 0);
    EXPECT_EQ(displaySettings.SUNLIGHT, 1);
    EXPECT_EQ(displaySettings.SPACE, 0);
    EXPECT_EQ(displaySettings.STARLIGHT, 0);
    allOn();
    EXPECT_EQ(Set("STARLIGHT OFF"), 0);
    EXPECT_EQ(displaySettings.SUNLIGHT, 1);
    EXPECT_EQ(displaySettings.SPACE, 1);
    EXPECT_EQ(displaySettings.STARLIGHT, 0);
}

// Without a time zone the three lighting items refuse silently, before their
// value is even read.
TEST_F(SetItems, LightingWithoutTimeZone) {
    struct TimeZoneCase {
        const char *rest;
    } cases[] = {
        {"SUNLIGHT ON"}, {"SUNLIGHT BOGUS"}, {"SPACE ON"}, {"STARLIGHT ON x"}, {"starlight"}};
    for (const TimeZoneCase &c : cases) {
        ResetSettings();
        // NO_VALUE in GMTOFFSET means no time zone is known.
        displaySettings.GMTOFFSET = NO_VALUE;
        FieldMap before = Fields(displaySettings);
        // The result is -1 even for "SUNLIGHT BOGUS" and "STARLIGHT ON x", which would otherwise
        // give 3 and 4. This shows the time zone is checked before the value or any junk is
        // parsed.
        EXPECT_EQ(Set(c.rest), -1) << c.rest;
        EXPECT_EQ(Lines(), std::vector<std::string>{}) << c.rest;
        EXPECT_EQ(Fields(displaySettings), before) << c.rest;
        // 310 is the mark that both SPACE ON and STARLIGHT ON set, according to MenuChecks. It
        // must stay clear when the refusal happens.
        EXPECT_FALSE(MenuItemChecked(310));
    }
}

TEST_F(SetItems, InvertTwiceRestores) {
    // No ResetSettings runs between items. Each pair of inverts must restore the state exactly, so
    // the next item starts from the state SetUp made. SUNLIGHT can invert only because SetUp gives
    // it a time zone.
    for (const char *item : {"DIAG", "CLOCKS", "SHADING", "GRIDPOLAR", "SUNLIGHT"}) {
        FieldMap before = Fields(displaySettings);
        EXPECT_EQ(Set(std::string(item) + " INVERT"), 0);
        EXPECT_NE(Fields(displaySettings), before) << item;
        EXPECT_EQ(Set(std::string(item) + " invert"), 0);
        EXPECT_EQ(Fields(displaySettings), before) << item;
    }
}

// The check marks each item moves, and the ones it leaves alone.
TEST_F(SetItems, MenuChecks) {
    struct CheckCase {
        const char *rest;
        std::vector<int32_t> checked;
        std::vector<int32_t> unchecked;
    } cases[] = {
        {"STARLIGHT ON", {310, 330, 340}, {}},
        {"SPACE ON", {310, 330}, {340}},
        {"SHADING ON", {320}, {}},
        {"CROSSHAIR OFF", {}, {122}},
        {"IDLEDRAW OFF", {}, {123}},
        {"GRIDPOLAR OFF", {}, {228}},
        {"GRIDTROPIC OFF", {}, {229}},
        {"GRIDLON 15", {222}, {221, 223}},
        {"GRIDLON 0", {}, {221, 222, 223}},
        {"GRIDLAT 90", {227}, {224, 225, 226}},
        {"GRIDLAT 10", {224}, {225, 226, 227}},
        {"VIEWLON 90", {214}, {216}},
        {"VIEWLON 90W", {213}, {216}},
        {"VIEWLAT 90", {211}, {216}},
        {"VIEWLAT 1", {}, {216}},
        {"VIEWLON -180", {}, {216, 215}},
        {"TWILIGHT 12", {362}, {351}},
        {"TWILIGHT 5", {}, {351, 356}},
        {"REFRESH 60", {172}, {173}},
        {"REFRESH 0", {171}, {173}},
        {"REFRESH 7", {}, {171, 173}},
        {"GRIDCOLOR RED", {243}, {244}},
        {"BACKCOLOR BLACK", {402}, {425}},
        {"LANDCOLOR WHITE", {371}, {373}},
        {"WATERCOLOR CYAN", {385}, {384}},
        {"DRAWCOLOR RED", {244, 425, 373, 384}, {243}},
        {"DESKTOP ON", {}, {114}},
    };
    // Each case starts from fresh settings and checks only the listed ids. A failed SET stops the
    // test, because the marks would then mean nothing.
    for (const CheckCase &c : cases) {
        ResetSettings();
        ASSERT_EQ(Set(c.rest), 0) << c.rest;
        for (int32_t id : c.checked)
            EXPECT_TRUE(MenuItemChecked(id)) << c.rest << " " << id;
        for (int32_t id : c.unchecked)
            EXPECT_FALSE(MenuItemChecked(id)) << c.rest << " " << id;
    }
    // SUNLIGHT OFF clears the chain's marks too.
    ResetSettings();
    ASSERT_EQ(Set("STARLIGHT ON"), 0);
    ASSERT_EQ(Set("SUNLIGHT OFF"), 0);
    for (int32_t id : {310, 330, 340})
        EXPECT_FALSE(MenuItemChecked(id)) << id;
}

TEST_F(SetItems, Title) {
    struct TitleCase {
        std::string rest;
        std::string title;
    } cases[] = {
        {"TITLE Terrova", "Terrova"},
        {"title  Two  words ", " Two  words "},
        {"TITLE", ""},
        {"TITLE " + std::string(60, 'a'), std::string(50, 'a')},
    };
    for (const TitleCase &c : cases) {
        ResetSettings();
        EXPECT_EQ(Set(c.rest), 0) << c.rest;
        EXPECT_EQ(displaySettings.TITLE.Get(), c.title) << c.rest;
        EXPECT_EQ(HeadlessTitle(), c.title) << c.rest;
        EXPECT_EQ(Lines(), std::vector<std::string>{}) << c.rest;
    }
}

TEST_F(SetItems, Font) {
    // Fonts are defined in order, Default and then Big. From the cases below, Default is FONT 1
    // (the reset value) and Big is FONT 2.
    ResetFontTable();
    std::string define = "Default";
    ASSERT_EQ(CommandFont(define), 0);
    define = "Big SIZE 20";
    ASSERT_EQ(CommandFont(define), 0);
    // Discards any lines the FONT definitions wrote, so the first case sees only its own lines.
    Lines();

    // A name must match a defined font in full, ignoring case: "Def" is refused rather than taken
    // as a prefix of Default. An empty name selects 0.
    std::vector<Case> cases = {
        {"FONT default", 0, {}, {}},
        {"FONT BIG", 0, {}, {{"FONT", 2}}},
        {"FONT", 0, {}, {{"FONT", 0}}},
        {"FONT    ", 0, {}, {{"FONT", 0}}},
        {"FONT Nope", 1, {"=> Font 'Nope' not found for SET FONT"}, {}},
        {"FONT Def", 1, {"=> Font 'Def' not found for SET FONT"}, {}},
        {"FONT Big x", 4, {"=> 'x' junk found on SET FONT"}, {}},
    };
    RunCases(cases);
    // Clears the two fonts defined above, so that later tests see an empty table.
    ResetFontTable();
}

// Records the messages posted to the client window until the sentinel.
std::vector<uint32_t> posted;
intptr_t RecordPosted(uint32_t msg, intptr_t, intptr_t) {
    // The sentinel is posted after every SET has run, so reaching it means the messages before it
    // have all been handled and the loop can end.
    if (msg == WM_USER + 99)
        WsPostMessage(WM_QUIT, 0, 0);
    else
        posted.push_back(msg);
    return 0;
}

TEST_F(SetItems, DesktopPostsItsMessage) {
    posted.clear();
    // DESKTOP starts off after the reset, so INVERT posts the same message as ON. The refused
    // SIDEWAYS posts nothing.
    EXPECT_EQ(Set("DESKTOP ON"), 0);
    EXPECT_EQ(Set("DESKTOP OFF"), 0);
    EXPECT_EQ(Set("DESKTOP INVERT"), 0);
    EXPECT_EQ(Set("DESKTOP SIDEWAYS"), 3); // refused: nothing posted
    WsPostMessage(WM_USER + 99, 0, 0);
    WsRunLoop(RecordPosted);
    EXPECT_EQ(posted, (std::vector<uint32_t>{UM_DESKTOPON, UM_DESKTOPOFF, UM_DESKTOPON}));
    // Pins the two message numbers, so that a change to their values is noticed.
    EXPECT_EQ(UM_DESKTOPON, 4136u);
    EXPECT_EQ(UM_DESKTOPOFF, 4137u);
}

// IDLEDRAW moves the registered drawing thread between the idle-time and the
// regular class at once.
TEST_F(SetItems, IdleDrawChangesThePriorityAtOnce) {
    std::mutex lock;
    std::condition_variable changed;
    pid_t tid = 0;
    bool done = false;
    std::thread drawing([&] {
        // The thread registers itself first and only then publishes its id, so the SET calls below
        // always find a registered drawing thread.
        RegisterDrawingThread();
        std::unique_lock<std::mutex> guard(lock);
        tid = static_cast<pid_t>(syscall(SYS_gettid));
        changed.notify_all();
        // Keeps the thread alive until the checks are done, because sched_getscheduler on an ended
        // thread id would fail.
        changed.wait(guard, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        // Waits until the drawing thread has published its id. The main thread then holds no lock
        // while SET runs.
        changed.wait(guard, [&] { return tid != 0; });
    }
    EXPECT_EQ(Set("IDLEDRAW ON"), 0);
    // No wait is placed between SET and the check, so the class must change inside the SET call
    // itself.
    EXPECT_EQ(sched_getscheduler(tid), SCHED_IDLE);
    EXPECT_EQ(Set("IDLEDRAW OFF"), 0);
    EXPECT_EQ(sched_getscheduler(tid), SCHED_OTHER);
    EXPECT_EQ(Set("IDLEDRAW INVERT"), 0);
    EXPECT_EQ(sched_getscheduler(tid), SCHED_IDLE);
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set under the lock, so the drawing thread's wait cannot miss the change before
        // notify_all.
        done = true;
    }
    changed.notify_all();
    drawing.join();
}

// The menus' own commands run through SET and end in the same state as the
// menu model's synchronisation would give.
TEST_F(SetItems, ChecksAgreeWithSync) {
    // No reset runs between these commands, so their effects build on each other, as repeated menu
    // choices would.
    for (const char *rest :
         {"STARLIGHT ON", "GRIDLAT 15", "GRIDLON 0", "LANDCOLOR PINK", "TWILIGHT 0.833",
          "REFRESH 1800", "VIEWLON 180", "CROSSHAIR OFF", "SPACE OFF", "GRIDPOLAR INVERT"})
        ASSERT_EQ(Set(rest), 0) << rest;
    std::vector<int32_t> before;
    // Scans ids 1 to 599, which covers every id the other tests check.
    for (int32_t id = 1; id <= 599; ++id)
        if (MenuItemChecked(id)) before.push_back(id);
    // If SET moved any mark differently from the synchronisation, running the synchronisation now
    // would alter the set of checked ids and the comparison would fail.
    SyncMenuChecks();
    std::vector<int32_t> after;
    for (int32_t id = 1; id <= 599; ++id)
        if (MenuItemChecked(id)) after.push_back(id);
    EXPECT_EQ(before, after);
}

} // namespace
