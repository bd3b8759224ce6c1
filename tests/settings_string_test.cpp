// The settings string: encoding the kept settings, applying a string word by
// word with its older word forms, and the critical section around applying.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "model/display_settings.h"
#include "platform/sync.h"
#include "settings_fields.h"
#include "settings/settings_string.h"

namespace {

constexpr const char *kDefaultString = "0 0 +0 10111 001001110 0000 300 GRAY DARKRED 0 GREEN BLUE";

// The record as the main window's creation leaves it before the profile is read.
void MakeDefaults(DisplaySettings &s) {
    SetProgramStartSettings(s);
    AssignStartupDefaults(s);
}

// A record unlike the defaults in every kept field (and with the 15-degree and
// equator-and-poles switches ON), so that a field a word must keep is told
// apart from one it sets.
void MakeVaried(DisplaySettings &s) {
    MakeDefaults(s);
    s.VIEWLAT = 12345;
    s.VIEWLON = -67890;
    s.mouseButton2 = 0;
    s.DESKTOP = 1;
    s.IDLEDRAW = 0;
    s.CROSSHAIR = 1;
    s.useMenuBar = 0;
    s.gridLat10 = 0;
    s.gridLat15 = 1;
    s.gridLat30 = 0;
    s.gridLon10 = 0;
    s.gridLon15 = 1;
    s.gridLon30 = 0;
    s.GRIDPOLAR = 0;
    s.GRIDTROPIC = 1;
    s.gridLat90 = 1;
    s.SUNLIGHT = 0;
    s.SHADING = 1;
    s.SPACE = 0;
    s.STARLIGHT = 0;
    s.REFRESH = 600;
    s.BACKCOLOR = COLOUR_BLUE;
    s.GRIDCOLOR = COLOUR_BLUE;
    s.TWILIGHT = 6000;
    s.LANDCOLOR = COLOUR_YELLOW;
    s.WATERCOLOR = COLOUR_CYAN;
    // Fields outside the string, which applying must never touch.
    s.MARGIN = 2500;
    s.showCalculator = 1;
    s.DRAWCOLOR = COLOUR_RED;
}

// A string whose word at 1-based `position` is `word` and whose earlier words
// are "invalid", a word that no position accepts (seven characters is too long
// for the switch words and the wrong length for the grid word).
std::string WordAt(int position, const std::string &word) {
    std::string text;
    for (int i = 1; i < position; i++)
        text += "invalid ";
    return text + word;
}

struct ApplyCase {
    std::string text;
    FieldMap changes;    // fields that differ from the record before applying
    std::string setup{}; // applied first, when not empty
};

// Applies each case to a varied record and checks that exactly the listed
// fields changed, to exactly the listed values.
void RunApplyCases(const std::vector<ApplyCase> &cases) {
    for (const ApplyCase &c : cases) {
        DisplaySettings s;
        MakeVaried(s);
        if (!c.setup.empty()) ApplySettings(c.setup, s);
        FieldMap expected = Fields(s);
        for (const auto &[name, value] : c.changes) {
            ASSERT_TRUE(expected.count(name)) << name;
            ASSERT_NE(expected[name], value) << "case expects no change of " << name;
            expected[name] = value;
        }
        ApplySettings(c.text, s);
        EXPECT_EQ(Fields(s), expected) << "text '" << c.text << "'";
    }
}

// ---- Encoding ----

TEST(EncodeSettings, StartupDefaults) {
    DisplaySettings s;
    MakeDefaults(s);
    EXPECT_EQ(EncodeSettings(s), kDefaultString);
}

TEST(EncodeSettings, WordForms) {
    DisplaySettings s;
    MakeDefaults(s);
    s.VIEWLAT = -12500;
    s.VIEWLON = -500;
    s.mouseButton2 = 0;
    s.DESKTOP = 1;
    s.IDLEDRAW = 0;
    s.CROSSHAIR = 0;
    s.useMenuBar = 0;
    s.gridLat10 = 1;
    s.gridLat30 = 0;
    s.gridLon15 = 1;
    s.gridLon30 = 0;
    s.GRIDPOLAR = 0;
    s.gridLat90 = 1;
    s.SUNLIGHT = 1;
    s.SPACE = 1;
    s.REFRESH = 86400;
    s.BACKCOLOR = COLOUR_PALEGRAY;
    s.GRIDCOLOR = COLOUR_BLACK;
    s.TWILIGHT = 833;
    s.LANDCOLOR = COLOUR_WHITE;
    s.WATERCOLOR = COLOUR_GRAY;
    EXPECT_EQ(EncodeSettings(s),
              "-12.5 -0.5 +0 01000 100010011 1010 86400 PALEGRAY BLACK 0.833 WHITE GRAY");

    s.VIEWLAT = 90000;
    s.VIEWLON = 180000;
    s.TWILIGHT = -90000;
    s.REFRESH = 0;
    EXPECT_EQ(EncodeSettings(s), "90 180 +0 01000 100010011 1010 0 PALEGRAY BLACK -90 WHITE GRAY");
}

TEST(EncodeSettings, AnyNonZeroSwitchIsWrittenAsOne) {
    DisplaySettings s;
    MakeDefaults(s);
    s.DESKTOP = 2;
    s.gridLat90 = 255;
    s.STARLIGHT = 7;
    EXPECT_EQ(EncodeSettings(s), "0 0 +0 11111 001001111 0001 300 GRAY DARKRED 0 GREEN BLUE");
}

TEST(EncodeSettings, UnnamedColoursAreWrittenAsAWordThatIsNotRead) {
    // Before the start-up defaults the grid and background colours are
    // NO_VALUE and land and water 0: codes without a name.
    DisplaySettings early;
    SetProgramStartSettings(early);
    const std::string text = EncodeSettings(early);
    EXPECT_EQ(text, "0 0 +0 00111 000000000 0000 300 ? ? 0 ? ?");

    DisplaySettings s;
    MakeVaried(s);
    ApplySettings(text, s);
    EXPECT_EQ(s.BACKCOLOR, COLOUR_BLUE);
    EXPECT_EQ(s.GRIDCOLOR, COLOUR_BLUE);
    EXPECT_EQ(s.LANDCOLOR, COLOUR_YELLOW);
    EXPECT_EQ(s.WATERCOLOR, COLOUR_CYAN);
    EXPECT_EQ(s.mouseButton2, 0); // the words around them still apply
    EXPECT_EQ(s.DESKTOP, 0);
}

// ---- Round trip ----

TEST(SettingsString, RoundTripThroughAFreshRecord) {
    const std::vector<std::function<void(DisplaySettings &)>> variations = {
        [](DisplaySettings &) {},
        [](DisplaySettings &s) { MakeVaried(s); },
        [](DisplaySettings &s) {
            s.VIEWLAT = -90000;
            s.VIEWLON = -180000;
            s.TWILIGHT = 18000;
            s.SUNLIGHT = s.SPACE = s.STARLIGHT = s.SHADING = 1;
            s.gridLat30 = s.gridLon30 = 0;
            s.gridLat90 = s.gridLon10 = 1;
            s.REFRESH = 1;
            s.BACKCOLOR = COLOUR_PALEGRAY;
            s.GRIDCOLOR = COLOUR_BROWN;
            s.LANDCOLOR = COLOUR_BLACK;
            s.WATERCOLOR = COLOUR_WHITE;
        },
        [](DisplaySettings &s) {
            s.VIEWLAT = 1;
            s.VIEWLON = 179999;
            s.TWILIGHT = -833;
            s.mouseButton2 = s.DESKTOP = s.IDLEDRAW = s.CROSSHAIR = s.useMenuBar = 0;
            s.gridLat30 = s.gridLon30 = s.GRIDPOLAR = s.GRIDTROPIC = 0;
            s.REFRESH = 0;
            s.BACKCOLOR = COLOUR_DARKGREEN;
            s.GRIDCOLOR = COLOUR_PURPLE;
            s.LANDCOLOR = COLOUR_PINK;
            s.WATERCOLOR = COLOUR_RED;
        },
    };
    for (std::size_t i = 0; i < variations.size(); i++) {
        DisplaySettings source;
        MakeDefaults(source);
        variations[i](source);
        const std::string text = EncodeSettings(source);

        DisplaySettings copy;
        MakeDefaults(copy);
        ApplySettings(text, copy);
        EXPECT_EQ(EncodeSettings(copy), text) << "variation " << i;

        FieldMap expected = Fields(source); // fields outside the string stay as they were
        FieldMap fresh;
        {
            DisplaySettings d;
            MakeDefaults(d);
            fresh = Fields(d);
        }
        for (const char *name : {"MARGIN", "showCalculator", "DRAWCOLOR"})
            expected[name] = fresh[name];
        EXPECT_EQ(Fields(copy), expected) << "variation " << i;
    }
}

// ---- Applying, word by word ----

TEST(ApplySettings, ViewAndReservedWords) {
    RunApplyCases({
        {WordAt(1, "12.5"), {{"VIEWLAT", 12500}}},
        {WordAt(1, "-90"), {{"VIEWLAT", -90000}}},
        {WordAt(1, "90.001"), {}},
        {WordAt(1, "10N"), {}}, // thousandths form only, no degree letters
        {WordAt(1, "1234567"), {}},
        {WordAt(2, "180"), {{"VIEWLON", 180000}}},
        {WordAt(2, "-180"), {{"VIEWLON", -180000}}},
        {WordAt(2, "-0.5"), {{"VIEWLON", -500}}},
        {WordAt(2, "180.001"), {}},
        {WordAt(3, "+5"), {}},
        {WordAt(3, "x"), {}},
    });
}

TEST(ApplySettings, WindowSwitchWord) {
    RunApplyCases({
        {WordAt(4, "1"), {{"mouseButton2", 1}}},
        {WordAt(4, "10"), {{"mouseButton2", 1}, {"DESKTOP", 0}}},
        {WordAt(4, "10101"),
         {{"mouseButton2", 1},
          {"DESKTOP", 0},
          {"IDLEDRAW", 1},
          {"CROSSHAIR", 0},
          {"useMenuBar", 1}}},
        {WordAt(4, "1x"), {{"mouseButton2", 1}, {"DESKTOP", 0}}}, // only "1" is ON
        {WordAt(4, "111111"), {}},
    });
}

TEST(ApplySettings, GridWordAndItsOlderForm) {
    RunApplyCases({
        // Older six-digit form: lat10 lat30 lon10 lon30 polar tropic; the
        // 15-degree and equator-and-poles switches keep their values.
        {WordAt(5, "100111"), {{"gridLat10", 1}, {"gridLon30", 1}, {"GRIDPOLAR", 1}}},
        {WordAt(5, "111111"), {{"gridLat10", 1}, {"gridLon10", 1}, {"GRIDPOLAR", 1}}},
        {WordAt(5, "010100"), {{"gridLat30", 1}, {"gridLon30", 1}, {"GRIDTROPIC", 0}}},
        // Nine digits.
        {WordAt(5, "001001110"),
         {{"gridLat15", 0},
          {"gridLat30", 1},
          {"gridLon15", 0},
          {"gridLon30", 1},
          {"GRIDPOLAR", 1},
          {"gridLat90", 0}}},
        // Eight digits: the equator-and-poles choice turns OFF.
        {WordAt(5, "10010011"),
         {{"gridLat10", 1},
          {"gridLat15", 0},
          {"gridLon10", 1},
          {"gridLon15", 0},
          {"GRIDPOLAR", 1},
          {"gridLat90", 0}}},
        // Characters after the ninth are ignored.
        {WordAt(5, "000000001111"), {{"gridLat15", 0}, {"gridLon15", 0}, {"GRIDTROPIC", 0}}},
        {WordAt(5, "1010101"), {}},
        {WordAt(5, "10101"), {}},
    });
}

TEST(ApplySettings, LightingWordKeepsTheChain) {
    RunApplyCases({
        {WordAt(6, "0001"), {{"SUNLIGHT", 1}, {"SHADING", 0}, {"SPACE", 1}, {"STARLIGHT", 1}}},
        {WordAt(6, "001"), {{"SUNLIGHT", 1}, {"SHADING", 0}, {"SPACE", 1}}},
        {WordAt(6, "10"), {{"SUNLIGHT", 1}, {"SHADING", 0}}},
        {WordAt(6, "1"), {}},
        {WordAt(6, "11111"), {}},
        // A two-digit word turns SPACE and STARLIGHT off.
        {WordAt(6, "11"), {{"SPACE", 0}, {"STARLIGHT", 0}}, WordAt(6, "1111")},
        {WordAt(6, "111"), {{"STARLIGHT", 0}}, WordAt(6, "1111")},
        {WordAt(6, "0100"), {{"SUNLIGHT", 0}, {"SPACE", 0}, {"STARLIGHT", 0}}, WordAt(6, "1111")},
    });
}

TEST(ApplySettings, RefreshWord) {
    RunApplyCases({
        {WordAt(7, "0"), {{"REFRESH", 0}}}, // stored as given; the menu synchronisation makes it 1
        {WordAt(7, "60"), {{"REFRESH", 60}}},
        {WordAt(7, "86400"), {{"REFRESH", 86400}}},
        {WordAt(7, "86401"), {}},
        {WordAt(7, "-1"), {}},
        {WordAt(7, "1.5"), {}},
    });
}

TEST(ApplySettings, BackgroundWordAndGreyPercentages) {
    RunApplyCases({
        {WordAt(8, "0"), {{"BACKCOLOR", COLOUR_BLACK}}},
        {WordAt(8, "9"), {{"BACKCOLOR", COLOUR_BLACK}}},
        {WordAt(8, "10"), {{"BACKCOLOR", COLOUR_GRAY}}},
        {WordAt(8, "50"), {{"BACKCOLOR", COLOUR_GRAY}}},
        {WordAt(8, "69"), {{"BACKCOLOR", COLOUR_GRAY}}},
        {WordAt(8, "70"), {{"BACKCOLOR", COLOUR_PALEGRAY}}},
        {WordAt(8, "89"), {{"BACKCOLOR", COLOUR_PALEGRAY}}},
        {WordAt(8, "90"), {{"BACKCOLOR", COLOUR_WHITE}}},
        {WordAt(8, "95"), {{"BACKCOLOR", COLOUR_WHITE}}},
        {WordAt(8, "100"), {{"BACKCOLOR", COLOUR_WHITE}}},
        {WordAt(8, "101"), {}},
        {WordAt(8, "-5"), {}},
        {WordAt(8, "PALEGRAY"), {{"BACKCOLOR", COLOUR_PALEGRAY}}},
        {WordAt(8, "palegrey"), {{"BACKCOLOR", COLOUR_PALEGRAY}}},
        {WordAt(8, "DARKBLUE"), {{"BACKCOLOR", COLOUR_DARKBLUE}}},
        {WordAt(8, "ORANGE"), {}},
    });
}

TEST(ApplySettings, GridColourWordAndLetterPercentages) {
    RunApplyCases({
        {WordAt(9, "R50"), {{"GRIDCOLOR", COLOUR_DARKRED}}},
        {WordAt(9, "r100"), {{"GRIDCOLOR", COLOUR_RED}}},
        {WordAt(9, "C100"), {{"GRIDCOLOR", COLOUR_CYAN}}},
        {WordAt(9, "c50"), {{"GRIDCOLOR", COLOUR_DARKCYAN}}},
        {WordAt(9, "Y100"), {{"GRIDCOLOR", COLOUR_YELLOW}}},
        {WordAt(9, "Y50"), {{"GRIDCOLOR", COLOUR_BROWN}}},
        {WordAt(9, "M100"), {{"GRIDCOLOR", COLOUR_PINK}}},
        {WordAt(9, "m50"), {{"GRIDCOLOR", COLOUR_PURPLE}}},
        // A letter and a percentage that is not one of the eight changes nothing.
        {WordAt(9, "R75"), {}},
        {WordAt(9, "G100"), {}},
        {WordAt(9, "R050"), {}},
        {WordAt(9, "R+50"), {}},
        {WordAt(9, "PALEGRAY"), {}},
        {WordAt(9, "R"), {}},
        {WordAt(9, "RED"), {{"GRIDCOLOR", COLOUR_RED}}},
        {WordAt(9, "black"), {{"GRIDCOLOR", COLOUR_BLACK}}},
        {WordAt(9, "DARKTURQUOISE"), {{"GRIDCOLOR", COLOUR_DARKCYAN}}},
    });
}

TEST(ApplySettings, TwilightAndLandAndWaterWords) {
    RunApplyCases({
        {WordAt(10, "0.833"), {{"TWILIGHT", 833}}},
        {WordAt(10, "18"), {{"TWILIGHT", 18000}}},
        {WordAt(10, "90"), {{"TWILIGHT", 90000}}}, // beyond what SET allows
        {WordAt(10, "-90"), {{"TWILIGHT", -90000}}},
        {WordAt(10, "90.001"), {}},
        {WordAt(10, "0.8333"), {}},
        {WordAt(11, "GREEN"), {{"LANDCOLOR", COLOUR_GREEN}}},
        {WordAt(11, "black"), {{"LANDCOLOR", COLOUR_BLACK}}},
        {WordAt(11, "MAGENTA"), {{"LANDCOLOR", COLOUR_PINK}}},
        {WordAt(11, "DARKRED"), {}},
        {WordAt(11, "PALEGRAY"), {}},
        {WordAt(12, "BLUE"), {{"WATERCOLOR", COLOUR_BLUE}}},
        {WordAt(12, "grey"), {{"WATERCOLOR", COLOUR_GRAY}}},
        {WordAt(12, "DARKBLUE"), {}},
    });
}

// ---- Applying whole strings ----

TEST(ApplySettings, EmptyShortAndLongStrings) {
    RunApplyCases({
        {"", {}},
        {"    ", {}},
        {"10 20", {{"VIEWLAT", 10000}, {"VIEWLON", 20000}}},
        {"   10    20   ", {{"VIEWLAT", 10000}, {"VIEWLON", 20000}}},
        {"10 x 0 1", {{"VIEWLAT", 10000}, {"mouseButton2", 1}}},
    });

    // Words after the twelfth are ignored.
    DisplaySettings s, t;
    MakeVaried(s);
    MakeVaried(t);
    ApplySettings(kDefaultString, s);
    ApplySettings(std::string(kDefaultString) + " 1 2 3 4 5 6 7 8 9 10 11 12", t);
    EXPECT_EQ(Fields(t), Fields(s));
    EXPECT_EQ(EncodeSettings(t), kDefaultString);
}

TEST(ApplySettings, DefaultStringRestoresTheKeptDefaults) {
    // "Reset settings to defaults" on a record whose every kept field differs.
    DisplaySettings s;
    MakeVaried(s);
    ApplySettings(kDefaultString, s);
    EXPECT_EQ(EncodeSettings(s), kDefaultString);
    EXPECT_EQ(s.MARGIN, 2500); // not kept, so untouched
    EXPECT_EQ(s.showCalculator, 1);
    EXPECT_EQ(s.DRAWCOLOR, COLOUR_RED);

    // With no saved string the settings in force stay the defaults.
    DisplaySettings d;
    MakeDefaults(d);
    ApplySettings("", d);
    EXPECT_EQ(EncodeSettings(d), kDefaultString);
}

TEST(ApplySettings, OlderStringAsAWhole) {
    // A string of an older version: six grid digits, a grey percentage and a
    // letter-and-percentage grid colour.
    DisplaySettings s;
    MakeDefaults(s);
    ApplySettings("51.5 -0.117 +0 1 101011 0001 600 75 C50 6 BLACK CYAN", s);
    EXPECT_EQ(EncodeSettings(s),
              "51.5 -0.117 +0 10111 100100110 1011 600 PALEGRAY DARKCYAN 6 BLACK CYAN");
}

TEST(ApplySettings, UsesTheProcessRecordByDefault) {
    ApplySettings("1 2");
    EXPECT_EQ(displaySettings.VIEWLAT, 1000);
    EXPECT_EQ(displaySettings.VIEWLON, 2000);
    EXPECT_EQ(EncodeSettings().substr(0, 5), "1 2 +");
}

// ---- Concurrency ----

TEST(ApplySettings, StoresOnlyInsideTheCriticalSection) {
    DisplaySettings s;
    MakeDefaults(s);
    std::atomic<bool> done{false};
    std::thread applier;
    {
        CriticalSectionGuard held; // as the drawing thread's snapshot would
        applier = std::thread([&] {
            ApplySettings("45 90 +0 00000 000000000 1111 60 BLACK RED 6 RED RED", s);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done);
        EXPECT_EQ(s.VIEWLAT, 0);
        EXPECT_EQ(s.SUNLIGHT, 0);
    }
    applier.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(EncodeSettings(s), "45 90 +0 00000 000000000 1111 60 BLACK RED 6 RED RED");
}

} // namespace
