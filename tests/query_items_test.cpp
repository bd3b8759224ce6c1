// Tests of QUERY and EXTRACT: the value text of every item, the lines QUERY
// writes and its result codes, EXTRACT outside a macro (the variable pool's
// 144) and inside a real REXX macro run in process through a subcommand
// environment whose handler calls EXTRACT.
#define INCL_RXSHV
#define INCL_RXSUBCOM
#include <rexxsaa.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "commands/command_handlers.h"
#include "commands/interpreter.h"
#include "commands/item_text.h"
#include "diag/diag_print.h"
#include "geometry/sun_position.h"
#include "menus/menu_model.h"
#include "model/display_settings.h"
#include "model/font_table.h"
#include "model/graphics_list.h"
#include "model/values.h"
#include "platform/headless_window.h"
#include "platform/window_system.h"
#include "runtime/redraw.h"
#include "settings/settings_table.h"
#include "support/diag_capture.h"

namespace {

// Seconds since 1970-01-01 00:00:00 UT of 2000-06-21 12:00:00 UT, when the Sun
// stands at 23.443 N, 0.45 E in the model year.
constexpr int64_t kSolsticeNoon = 961588800;

int64_t fixedUniversal = 0;
int64_t FixedClock() {
    return fixedUniversal;
}

// The settings as after start-up with a known time zone (UTC), results in the
// diagnostic output rather than message boxes, and a private diagnostic queue
// whose lines the tests read back.
class QueryItems : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(diag_.ok()) << std::strerror(errno);
        ResetSettings();
        SetUniversalClock(&FixedClock);
    }
    void TearDown() override { SetUniversalClock(nullptr); }

    // The settings of every test's start; the fixed clock at the solstice noon.
    static void ResetSettings() {
        DisplaySettings &s = displaySettings;
        SetProgramStartSettings(s);
        AssignStartupDefaults(s);
        s.ERRORBOX = 0;
        s.DIAG = 0;
        s.GMTOFFSET = 0;
        s.DAYOFFSET = 0;
        s.USEROFFSET = 0;
        s.MARGIN = 0;
        s.MARKER = '+';
        s.FONT = 0;
        s.TITLE.Set("Terrova");
        s.ZONEABBREV.Set("???");
        s.DIAMETER = 0;
        fixedUniversal = kSolsticeNoon;
    }

    // The texts of every diagnostic line written so far.
    std::vector<std::string> Lines() { return diag_.Lines(50); }

    DiagCapture diag_{"query"};
};

std::string ValueOf(const char *item) {
    std::string value = "(none)";
    EXPECT_TRUE(ItemValue(item, value)) << item;
    return value;
}

TEST_F(QueryItems, EveryItemText) {
    DisplaySettings &s = displaySettings;
    struct Case {
        const char *item;
        std::function<void()> set;
        const char *text;
    } cases[] = {
        // Switches.
        {"SUNLIGHT", [&] { s.SUNLIGHT = 0; }, "OFF"},
        {"SUNLIGHT", [&] { s.SUNLIGHT = 1; }, "ON"},
        {"SPACE", [&] { s.SPACE = 1; }, "ON"},
        {"STARLIGHT", [&] { s.STARLIGHT = 1; }, "ON"},
        {"SHADING", [&] { s.SHADING = 2; }, "ON"}, // any non-zero byte is ON
        {"GRIDPOLAR", [&] { s.GRIDPOLAR = 0; }, "OFF"},
        {"GRIDTROPIC", [&] { s.GRIDTROPIC = 0; }, "OFF"},
        {"DESKTOP", [&] { s.DESKTOP = 1; }, "ON"},
        {"MARKERS", [&] { s.MARKERS = 0; }, "OFF"},
        {"GRAPHICS", [&] { s.GRAPHICS = 0; }, "OFF"},
        {"LABELS", [&] { s.LABELS = 0; }, "OFF"},
        {"CLOCKS", [&] { s.CLOCKS = 0; }, "OFF"},
        {"CLOCKCIVIL", [&] { s.CLOCKCIVIL = 1; }, "ON"},
        {"CLOCKDAY", [&] { s.CLOCKDAY = 0; }, "OFF"},
        {"ACTIVE", [&] { s.ACTIVE = 1; }, "ON"},
        {"DIAG", [&] { s.DIAG = 0; }, "OFF"},
        {"DIAGMSG", [&] { s.DIAGMSG = 1; }, "ON"},
        {"TEST", [&] { s.TEST = 1; }, "ON"},
        {"ERRORBOX", [&] { s.ERRORBOX = 1; }, "ON"},
        {"SHOWDRAW", [&] { s.SHOWDRAW = 0; }, "OFF"},
        {"IDLEDRAW", [&] { s.IDLEDRAW = 0; }, "OFF"},
        {"CROSSHAIR", [&] { s.CROSSHAIR = 0; }, "OFF"},
        // Counts.
        {"MARKS", [] { MARKS = 7; }, "7"},
        {"CLOCKMARKS", [] { CLOCKMARKS = 3; }, "3"},
        // Plain numbers.
        {"DIAMETER", [&] { s.DIAMETER = 0; }, "0"},
        {"DIAMETER", [&] { s.DIAMETER = 1023; }, "1023"},
        {"REFRESH", [&] { s.REFRESH = 86400; }, "86400"},
        {"USEROFFSET", [&] { s.USEROFFSET = -31622400; }, "-31622400"},
        {"DAYOFFSET", [&] { s.DAYOFFSET = 3600; }, "3600"},
        {"DAYOFFSET", [&] { s.DAYOFFSET = NO_VALUE; }, "UNKNOWN"},
        {"GMTOFFSET", [&] { s.GMTOFFSET = -18000; }, "-18000"},
        {"GMTOFFSET", [&] { s.GMTOFFSET = NO_VALUE; }, "UNKNOWN"},
        // Thousandths.
        {"MARGIN", [&] { s.MARGIN = 12500; }, "12.5"},
        {"MARGIN", [&] { s.MARGIN = 49999; }, "49.999"},
        {"TWILIGHT", [&] { s.TWILIGHT = 833; }, "0.833"},
        {"TWILIGHT", [&] { s.TWILIGHT = 18000; }, "18"},
        {"VIEWLAT", [&] { s.VIEWLAT = 51500; }, "51.5"},
        {"VIEWLAT", [&] { s.VIEWLAT = 0; }, "0"},
        {"VIEWLAT", [&] { s.VIEWLAT = -90000; }, "-90"},
        {"VIEWLON", [&] { s.VIEWLON = -500; }, "-0.5"},
        {"VIEWLON", [&] { s.VIEWLON = 180000; }, "180"},
        // Colours by name, in both spellings of the item.
        {"GRIDCOLOR", [&] { s.GRIDCOLOR = COLOUR_DARKRED; }, "DARKRED"},
        {"GRIDCOLOUR", [&] { s.GRIDCOLOR = COLOUR_BROWN; }, "BROWN"},
        {"GRIDCOLOR", [&] { s.GRIDCOLOR = NO_VALUE; }, "UNKNOWN"},
        {"BACKCOLOR", [&] { s.BACKCOLOR = COLOUR_PALEGRAY; }, "PALEGRAY"},
        {"BACKCOLOUR", [&] { s.BACKCOLOR = COLOUR_GRAY; }, "GRAY"},
        {"BACKCOLOR", [&] { s.BACKCOLOR = NO_VALUE; }, "UNKNOWN"},
        {"DRAWCOLOR", [&] { s.DRAWCOLOR = COLOUR_WHITE; }, "WHITE"},
        {"DRAWCOLOUR", [&] { s.DRAWCOLOR = COLOUR_BLACK; }, "BLACK"},
        {"TRACKCOLOR", [&] { s.TRACKCOLOR = COLOUR_DARKCYAN; }, "DARKCYAN"},
        {"TRACKCOLOUR", [&] { s.TRACKCOLOR = COLOUR_PURPLE; }, "PURPLE"},
        {"LANDCOLOR", [&] { s.LANDCOLOR = COLOUR_GREEN; }, "GREEN"},
        {"LANDCOLOUR", [&] { s.LANDCOLOR = COLOUR_YELLOW; }, "YELLOW"},
        {"WATERCOLOR", [&] { s.WATERCOLOR = COLOUR_BLUE; }, "BLUE"},
        {"WATERCOLOUR", [&] { s.WATERCOLOR = COLOUR_PINK; }, "PINK"},
        // Grid spacings: the first switch that is ON.
        {"GRIDLAT", [&] { s.gridLat30 = 1; }, "30"},
        {"GRIDLAT",
         [&] {
             s.gridLat30 = 0;
             s.gridLat10 = 1;
         },
         "10"},
        {"GRIDLAT",
         [&] {
             s.gridLat10 = 0;
             s.gridLat15 = 1;
         },
         "15"},
        {"GRIDLAT",
         [&] {
             s.gridLat15 = 0;
             s.gridLat90 = 1;
         },
         "90"},
        {"GRIDLAT", [&] { s.gridLat90 = 0; }, "0"},
        {"GRIDLON", [&] { s.gridLon30 = 1; }, "30"},
        {"GRIDLON",
         [&] {
             s.gridLon30 = 0;
             s.gridLon10 = 1;
         },
         "10"},
        {"GRIDLON",
         [&] {
             s.gridLon10 = 0;
             s.gridLon15 = 1;
         },
         "15"},
        {"GRIDLON", [&] { s.gridLon15 = 0; }, "0"},
        // Texts and characters.
        {"SETNAME", [&] { s.SETNAME.Set("Terrova.second"); }, "Terrova.second"},
        {"TITLE", [&] { s.TITLE.Set("Two  blanks"); }, "Two  blanks"},
        {"TITLE", [&] { s.TITLE.Set(""); }, ""},
        {"ZONEABBREV", [&] { s.ZONEABBREV.Set("???"); }, "???"},
        {"ZONEABBREV", [&] { s.ZONEABBREV.Set("CEST"); }, "CEST"},
        {"MARKER", [&] { s.MARKER = '+'; }, "+"},
        {"MARKER", [&] { s.MARKER = ' '; }, " "},
        {"MARKER", [&] { s.MARKER = 'X'; }, "X"},
        {"FONT", [&] { s.FONT = 0; }, ""},
        // Fixed texts.
        {"VERSION", [] {}, "2.18"},
        {"VERSIONB", [] {}, "32"},
        // The Sun at the fixed clock, UTC zone.
        {"SUNLAT",
         [&] {
             s.GMTOFFSET = 0;
             s.DAYOFFSET = 0;
             s.USEROFFSET = 0;
         },
         "23.443"},
        {"SUNLON", [] {}, "0.45"},
        // Item names in any case.
        {"version", [] {}, "2.18"},
        {"GridColour", [&] { s.GRIDCOLOR = COLOUR_RED; }, "RED"},
    };
    for (const Case &c : cases) {
        c.set();
        EXPECT_EQ(ValueOf(c.item), c.text) << c.item;
    }
}

TEST_F(QueryItems, FiftyItemsAndNoOthers) {
    const char *names[] = {
        "SUNLIGHT",  "SPACE",      "STARLIGHT",  "SHADING",   "GRIDPOLAR", "GRIDTROPIC",
        "DESKTOP",   "MARKERS",    "GRAPHICS",   "LABELS",    "CLOCKS",    "CLOCKCIVIL",
        "CLOCKDAY",  "MARKS",      "CLOCKMARKS", "FONTS",     "ACTIVE",    "DIAMETER",
        "SETNAME",   "VERSION",    "MARKER",     "REFRESH",   "TITLE",     "DIAG",
        "DIAGMSG",   "TEST",       "ERRORBOX",   "SHOWDRAW",  "IDLEDRAW",  "CROSSHAIR",
        "MARGIN",    "TWILIGHT",   "GRIDCOLOR",  "BACKCOLOR", "DRAWCOLOR", "TRACKCOLOR",
        "LANDCOLOR", "WATERCOLOR", "SUNLAT",     "SUNLON",    "VIEWLON",   "VIEWLAT",
        "GRIDLAT",   "GRIDLON",    "USEROFFSET", "DAYOFFSET", "GMTOFFSET", "ZONEABBREV",
        "FONT",      "VERSIONB",
    };
    std::set<std::string> distinct(std::begin(names), std::end(names));
    EXPECT_EQ(distinct.size(), std::size(names));
    std::size_t queryable = 0; // rows of the settings table that QUERY knows
    for (const SettingRow &row : SettingsTable())
        if (row.access & kQueryable) queryable++;
    EXPECT_EQ(queryable, std::size(names));
    for (const char *name : names)
        ValueOf(name);

    // Not items: prefixes and extensions of item names, SET-only words, blanks.
    for (const char *other : {"SUN", "SUNLIGHTS", "VERSIONA", "GRIDCOL", "COLOR", "DEFAULT", "",
                              " SUNLIGHT", "SUNLIGHT "}) {
        std::string value = "kept";
        EXPECT_FALSE(ItemValue(other, value)) << '\'' << other << '\'';
        EXPECT_EQ(value, "kept");
    }
}

TEST_F(QueryItems, FontNameAndCount) {
    ResetFontTable();
    displaySettings.FONT = 0;
    EXPECT_EQ(ValueOf("FONTS"), "0");
    EXPECT_EQ(ValueOf("FONT"), "");

    for (const char *definition : {"Default", "Big SIZE 24"}) {
        std::string line = definition;
        ASSERT_EQ(CommandFont(line), 0) << definition;
    }
    EXPECT_EQ(ValueOf("FONTS"), "2");
    displaySettings.FONT = 1;
    EXPECT_EQ(ValueOf("FONT"), "Default");
    displaySettings.FONT = 2;
    EXPECT_EQ(ValueOf("FONT"), "Big");
    // A position with no font behind it gives the empty text, not a stale one.
    displaySettings.FONT = 3;
    EXPECT_EQ(ValueOf("FONT"), "");
    ResetFontTable();
    displaySettings.FONT = 0;
}

TEST_F(QueryItems, SunPositionFollowsTheTimeBasis) {
    DisplaySettings &s = displaySettings;
    struct Case {
        int32_t gmtOffset, dayOffset, userOffset;
        const char *latitude, *longitude;
    } cases[] = {
        // Any known zone shows the real moment.
        {3600, 3600, 0, "23.443", "0.45"},
        {-18000, 0, 0, "23.443", "0.45"},
        // Showing one hour later moves the Sun 15 degrees west.
        {0, 0, 3600, "23.442", "-14.55"},
        {3600, 0, 3600, "23.442", "-14.55"},
        // No time zone known.
        {NO_VALUE, NO_VALUE, 0, "UNKNOWN", "UNKNOWN"},
        {NO_VALUE, NO_VALUE, 3600, "UNKNOWN", "UNKNOWN"},
    };
    for (const Case &c : cases) {
        s.GMTOFFSET = c.gmtOffset;
        s.DAYOFFSET = c.dayOffset;
        s.USEROFFSET = c.userOffset;
        EXPECT_EQ(ValueOf("SUNLAT"), c.latitude) << c.gmtOffset << ' ' << c.userOffset;
        EXPECT_EQ(ValueOf("SUNLON"), c.longitude) << c.gmtOffset << ' ' << c.userOffset;
    }
}

TEST_F(QueryItems, QueryLinesAndResults) {
    struct Case {
        const char *line;
        int32_t result;
        std::vector<std::string> lines;
    } cases[] = {
        {"SUNLIGHT VERSION", 0, {"SUNLIGHT OFF", "VERSION 2.18"}},
        {"diameter", 0, {"DIAMETER 0"}},
        {"  viewlat   GridLon  ", 0, {"VIEWLAT 0", "GRIDLON 30"}},
        {"marker", 0, {"MARKER +"}},
        {"DIAG FOO DESKTOP", 1, {"DIAG OFF", "=> 'FOO' is an unknown item for QUERY"}},
        {"foo", 1, {"=> 'FOO' is an unknown item for QUERY"}},
        {"", 2, {"=> No item given.  Try 'QUERY item [item]...'"}},
        {"   ", 2, {"=> No item given.  Try 'QUERY item [item]...'"}},
        {"gmtoffset zoneabbrev", 0, {"GMTOFFSET 0", "ZONEABBREV ???"}},
    };
    for (const Case &c : cases) {
        std::string line = c.line;
        EXPECT_EQ(CommandQuery(line), c.result) << c.line;
        EXPECT_EQ(Lines(), c.lines) << c.line;
    }
}

TEST_F(QueryItems, QueryEdgeValues) {
    DisplaySettings &s = displaySettings;
    struct Case {
        std::function<void()> set;
        const char *line;
        std::vector<std::string> lines;
    } cases[] = {
        // No symbol for new marks: the value is one blank.
        {[&] { s.MARKER = ' '; }, "MARKER", {"MARKER  "}},
        // Time zone unknown.
        {[&] {
             s.GMTOFFSET = NO_VALUE;
             s.DAYOFFSET = NO_VALUE;
         },
         "GMTOFFSET DAYOFFSET SUNLAT SUNLON",
         {"GMTOFFSET UNKNOWN", "DAYOFFSET UNKNOWN", "SUNLAT UNKNOWN", "SUNLON UNKNOWN"}},
        // A twilight of 0 degrees 50 minutes.
        {[&] { s.TWILIGHT = 833; }, "TWILIGHT", {"TWILIGHT 0.833"}},
        // No font for new marks: the empty text after the blank.
        {[&] { s.FONT = 0; }, "FONT", {"FONT "}},
        {[&] { s.VIEWLAT = 51500; }, "VIEWLAT", {"VIEWLAT 51.5"}},
    };
    for (const Case &c : cases) {
        c.set();
        std::string line = c.line;
        EXPECT_EQ(CommandQuery(line), 0) << c.line;
        EXPECT_EQ(Lines(), c.lines) << c.line;
    }
}

// What QUERY answers after SET, with the menu model and the headless window
// behind SET's side effects, each case from the fixture's settings.
TEST_F(QueryItems, QueryAfterSet) {
    WsSetImplementation(HeadlessWindowSystem());
    ResetFontTable();
    std::string fontLine = "Default";
    ASSERT_EQ(CommandFont(fontLine), 0);
    struct Case {
        std::vector<const char *> sets;
        const char *query;
        std::vector<std::string> lines;
    } cases[] = {
        {{"VIEWLAT 51.5N"}, "VIEWLAT", {"VIEWLAT 51.5"}},
        {{"VIEWLAT 51.5N", "VIEWLAT 0"}, "VIEWLAT", {"VIEWLAT 0"}},
        {{"VIEWLON 0o30'W"}, "VIEWLON", {"VIEWLON -0.5"}},
        {{"TWILIGHT 0o50'"}, "TWILIGHT", {"TWILIGHT 0.833"}},
        {{"MARKER OFF"}, "MARKER", {"MARKER  "}},
        {{"FONT default"}, "FONT FONTS", {"FONT Default", "FONTS 1"}},
        {{"FONT default", "FONT"}, "FONT", {"FONT "}},
        {{"GRIDCOLOUR brown"}, "gridcolor", {"GRIDCOLOR BROWN"}},
        {{"GRIDLON 15", "GRIDLAT 0"}, "GRIDLON GRIDLAT", {"GRIDLON 15", "GRIDLAT 0"}},
        {{"REFRESH 0"}, "REFRESH", {"REFRESH 1"}},
        {{"STARLIGHT ON"}, "SUNLIGHT SPACE STARLIGHT", {"SUNLIGHT ON", "SPACE ON", "STARLIGHT ON"}},
        {{"STARLIGHT ON", "SUNLIGHT OFF"},
         "SUNLIGHT SPACE STARLIGHT",
         {"SUNLIGHT OFF", "SPACE OFF", "STARLIGHT OFF"}},
    };
    for (const Case &c : cases) {
        ResetSettings();
        ResetMenuModel();
        SyncMenuChecks();
        for (const char *set : c.sets) {
            std::string line = set;
            EXPECT_EQ(CommandSet(line), 0) << set;
        }
        Lines();
        std::string line = c.query;
        EXPECT_EQ(CommandQuery(line), 0) << c.query;
        EXPECT_EQ(Lines(), c.lines) << c.query;
    }
    UpdateTimer(false, TimerReason::Refresh);
    HeadlessReset();
    ResetFontTable();
}

TEST_F(QueryItems, ExtractOutsideAMacro) {
    struct Case {
        const char *line;
        int32_t result;
        std::vector<std::string> lines;
    } cases[] = {
        // The variable pool answers that no macro runs on this thread.
        {"SUNLIGHT GRIDLAT", RXSHV_NOAVL, {"Terrova: return code from RxVar was 144"}},
        // An unknown item is reported before the pool is asked.
        {"foo sunlight", 1, {"=> 'FOO' is an unknown item for QUERY"}},
        // No item: a diagnostic line only, not a result report.
        {"", 2, {"No item given.  Try 'EXTRACT item [item]...'"}},
        {"  ", 2, {"No item given.  Try 'EXTRACT item [item]...'"}},
    };
    for (const Case &c : cases) {
        std::string line = c.line;
        EXPECT_EQ(CommandExtract(line), c.result) << c.line;
        EXPECT_EQ(Lines(), c.lines) << c.line;
    }
    // The same through the interpreter, as from the command dialog.
    EXPECT_EQ(RunCommand("extract sunlight gridlat"), RXSHV_NOAVL);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Terrova: return code from RxVar was 144"});
}

// Subcommand handler of the test environment: runs each command of the macro
// through the interpreter, as the macro host does, and gives its result back
// as the command's return code.
APIRET APIENTRY CommandHandler(PRXSTRING command, PUSHORT flags, PRXSTRING result) {
    const std::string line(command->strptr, command->strlength);
    const int32_t code = RunCommand(line);
    const std::string text = std::to_string(code);
    std::memcpy(result->strptr, text.c_str(), text.size());
    result->strlength = text.size();
    *flags = RXSUBCOM_OK;
    return static_cast<APIRET>(code);
}

constexpr const char *kEnvironment = "TRQTEST";

// Runs `program` as a macro from storage, with kEnvironment as its
// environment, and returns the string it returns.
std::string RunMacroText(const std::string &program) {
    static const bool registered = [] {
        const APIRET rc = RexxRegisterSubcomExe(kEnvironment, &CommandHandler, nullptr);
        EXPECT_TRUE(rc == RXSUBCOM_OK || rc == RXSUBCOM_DUP) << rc;
        return true;
    }();
    EXPECT_TRUE(registered);

    std::string source = program;
    RXSTRING inStorage[2];
    MAKERXSTRING(inStorage[0], source.data(), source.size());
    MAKERXSTRING(inStorage[1], nullptr, 0);
    RXSTRING argument;
    MAKERXSTRING(argument, nullptr, 0);
    RXSTRING returned;
    MAKERXSTRING(returned, nullptr, 0);
    short returnCode = 0;
    const LONG rc = RexxStart(1, &argument, "extract-test", inStorage, kEnvironment, RXCOMMAND,
                              nullptr, &returnCode, &returned);
    EXPECT_EQ(rc, 0) << program;
    std::string text;
    if (returned.strptr != nullptr) {
        text.assign(returned.strptr, returned.strlength);
        RexxFreeMemory(returned.strptr);
    }
    if (inStorage[1].strptr != nullptr) RexxFreeMemory(inStorage[1].strptr);
    return text;
}

TEST_F(QueryItems, ExtractInsideAMacroSetsVariables) {
    DisplaySettings &s = displaySettings;
    s.SUNLIGHT = 1;
    s.gridLat15 = 1;
    s.gridLat30 = 0;
    s.VIEWLAT = 51500;
    s.MARKER = ' ';
    s.TITLE.Set("My  globe");
    struct Case {
        const char *program;
        const char *returned;
    } cases[] = {
        // Both variables set; the names are the items in upper case.
        {"'EXTRACT sunlight gridlat'\n"
         "return rc sunlight gridlat",
         "0 ON 15"},
        // Values with blanks are stored exactly.
        {"'EXTRACT MARKER TITLE'\n"
         "return rc '['marker']['title']'",
         "0 [ ][My  globe]"},
        // An unknown item stops EXTRACT with 1; the variables before it stay
        // set, the ones after it are not set.
        {"'EXTRACT VIEWLAT FOO DIAMETER'\n"
         "return rc viewlat symbol('DIAMETER')",
         "1 51.5 LIT"},
        // No item.
        {"'EXTRACT'\n"
         "return rc",
         "2"},
        // QUERY from a macro writes its lines as from anywhere else.
        {"'Q version'\n"
         "return rc",
         "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunMacroText(c.program), c.returned) << c.program;
    EXPECT_EQ(Lines(), (std::vector<std::string>{"=> 'FOO' is an unknown item for QUERY",
                                                 "No item given.  Try 'EXTRACT item [item]...'",
                                                 "VERSION 2.18"}));
}

} // namespace
