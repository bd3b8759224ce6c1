// The settings table: its rows hang together (names, menu items, places in the
// settings string), the lighting chain follows one rule wherever it is used,
// and the settings string tells which of its words it ignored.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "menus/menu_items.h"
#include "model/display_settings.h"
#include "settings/settings_string.h"
#include "settings/settings_table.h"

namespace {

// A typo in a row (a name twice, a menu item that does not exist, a digit
// given twice) shows here rather than as a wrong check mark or string.
TEST(SettingsTable, RowsHangTogether) {
    std::set<std::string> setNames, queryNames, fieldNames;
    std::map<int, std::set<int>> digitsOfWord;
    for (const SettingRow &row : SettingsTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(fieldNames.insert(row.name).second) << "row twice";
        for (const char *name : {row.name, row.alias}) {
            if (name == nullptr) continue;
            if (row.access & kSettable) {
                EXPECT_TRUE(setNames.insert(name).second);
            }
            if (row.access & kQueryable) {
                EXPECT_TRUE(queryNames.insert(name).second);
            }
        }
        if (row.menuItem != 0) {
            const MenuEntry *entry = FindMenuEntry(row.menuItem);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->kind, MenuEntryKind::Item);
            EXPECT_NE(row.switchField, nullptr) << "only switches carry a check mark";
        }
        if (row.grouped) {
            EXPECT_NE(row.numberField, nullptr);
        }
        if (row.kind == SettingKind::Field) {
            EXPECT_EQ(row.access, 0);
        }
        if (row.kind == SettingKind::Switch) {
            EXPECT_NE(row.switchField, nullptr);
        }
        if (row.word != 0) {
            EXPECT_LE(row.word, kSettingsWordCount);
            EXPECT_NE(row.word, 3) << "the third word is reserved";
            EXPECT_TRUE(digitsOfWord[row.word].insert(row.digit).second) << "digit twice";
        }
    }
    // Every word but the reserved one has rows: one number, or digits 1..n.
    for (int word = 1; word <= static_cast<int>(kSettingsWordCount); word++) {
        if (word == 3) continue;
        const std::set<int> &digits = digitsOfWord[word];
        ASSERT_FALSE(digits.empty()) << "word " << word;
        if (digits.size() == 1 && *digits.begin() == 0) continue;
        EXPECT_EQ(*digits.begin(), 1) << "word " << word;
        EXPECT_EQ(*digits.rbegin(), static_cast<int>(digits.size())) << "word " << word;
    }
    // The grid spacings of each set, in rising order.
    for (GridLines grid : {GridLines::Meridians, GridLines::Parallels}) {
        int32_t previous = 0;
        for (const SettingRow *row : GridSpacingRows(grid)) {
            EXPECT_GT(row->spacing, previous) << row->name;
            previous = row->spacing;
        }
    }
    EXPECT_EQ(GridSpacingRows(GridLines::Meridians).size(), 3u);
    EXPECT_EQ(GridSpacingRows(GridLines::Parallels).size(), 4u);
}

TEST(SettingsTable, FindSettingKnowsBothSpellingsAndTheAccess) {
    struct Case {
        const char *item;
        uint8_t access;
        const char *row; // nullptr: not found
    } cases[] = {
        {"sunlight", kSettable, "SUNLIGHT"},   {"GridColour", kQueryable, "GRIDCOLOR"},
        {"gridcolor", kSettable, "GRIDCOLOR"}, {"DIAMETER", kQueryable, "DIAMETER"},
        {"DIAMETER", kSettable, nullptr},      {"SUNLAT", kSettable, nullptr},
        {"useMenuBar", kSettable, nullptr},    {"useMenuBar", kQueryable, nullptr},
        {"gridLon10", kQueryable, nullptr},    {"MARKER", kSettable, "MARKER"},
        {"SUN", kQueryable, nullptr},          {"", kQueryable, nullptr},
    };
    for (const Case &c : cases) {
        const SettingRow *row = FindSetting(c.item, c.access);
        if (c.row == nullptr) {
            EXPECT_EQ(row, nullptr) << c.item;
        } else {
            ASSERT_NE(row, nullptr) << c.item;
            EXPECT_STREQ(row->name, c.row);
        }
    }
}

// The chain's rule on every start, switch and value: the switch takes the
// value, the result is consistent (each switch implies those before it), and
// no other switch changes unless the rule needs it.
TEST(LightingChain, EverySwitchOnEveryStart) {
    const LightSwitch switches[] = {LightSwitch::Sunlight, LightSwitch::Space,
                                    LightSwitch::Starlight};
    for (int start = 0; start < 8; start++) {
        const Lighting before{uint8_t(start & 1), uint8_t((start >> 1) & 1),
                              uint8_t((start >> 2) & 1)};
        for (LightSwitch changed : switches) {
            for (bool on : {false, true}) {
                const Lighting after = ChainLighting(before, changed, on);
                const uint8_t a[3] = {after.sunlight, after.space, after.starlight};
                const uint8_t b[3] = {before.sunlight, before.space, before.starlight};
                const int at = static_cast<int>(changed);
                SCOPED_TRACE(::testing::Message()
                             << "start " << start << " switch " << at << (on ? " on" : " off"));
                EXPECT_EQ(a[at], on ? 1 : 0);
                for (int i = 0; i < 3; i++) {
                    if (i == at) continue;
                    const bool forced = (on && i < at) || (!on && i > at);
                    EXPECT_EQ(a[i], forced ? (on ? 1 : 0) : b[i]) << "switch " << i;
                }
            }
        }
    }
}

TEST(LightingChain, NormaliseTurnsOnWhatEachSwitchImplies) {
    struct Case {
        Lighting in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}},
        {{0, 0, 1}, {1, 1, 1}}, {{1, 0, 1}, {1, 1, 1}}, {{1, 1, 1}, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        const Lighting out = NormaliseLighting(c.in);
        EXPECT_EQ(out.sunlight, c.out.sunlight);
        EXPECT_EQ(out.space, c.out.space);
        EXPECT_EQ(out.starlight, c.out.starlight);
    }
}

TEST(SettingsStringWords, InvalidWordsAreNamedAndTheValidOnesApplied) {
    struct Case {
        const char *text;
        std::vector<std::size_t> invalid;
    } cases[] = {
        {"0 0 +0 10111 001001110 1100 300 GRAY DARKRED 6 GREEN BLUE", {}},
        {"91 0 +0 10111 001001110 1100 300 GRAY DARKRED 6 GREEN BLUE", {1}},
        {"0 0 x 101111 0010011 1 86401 NAVY PALEGRAY 91 DARKRED PURPLE",
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"0 0 +0 10111 001001 1100 300 50 R50 6 GREEN BLUE", {}}, // the older forms
        {"0 0", {}},
    };
    for (const Case &c : cases) {
        DisplaySettings s;
        SetProgramStartSettings(s);
        AssignStartupDefaults(s);
        std::vector<SettingsWord> ignored;
        ApplySettings(c.text, s, &ignored);
        std::vector<std::size_t> invalid;
        for (const SettingsWord &word : ignored)
            invalid.push_back(word.position);
        EXPECT_EQ(invalid, c.invalid) << c.text;
    }
    // The valid words of a string with bad ones still apply.
    DisplaySettings s;
    SetProgramStartSettings(s);
    AssignStartupDefaults(s);
    std::vector<SettingsWord> ignored;
    ApplySettings("45 10 +0 10111 001001110 0011 0 NAVY BLUE 6 GREEN BLUE extra", s, &ignored);
    ASSERT_EQ(ignored.size(), 2u);
    EXPECT_EQ(ignored[0].position, 8u);
    EXPECT_EQ(ignored[0].text, "NAVY");
    EXPECT_EQ(ignored[1].position, 13u) << "a word after the twelfth is named too";
    EXPECT_EQ(s.VIEWLAT, 45000);
    EXPECT_EQ(s.VIEWLON, 10000);
    EXPECT_EQ(s.SUNLIGHT, 1) << "STARLIGHT in the string brings the chain along";
    EXPECT_EQ(s.SPACE, 1);
    EXPECT_EQ(s.STARLIGHT, 1);
    EXPECT_EQ(s.REFRESH, 0);
    EXPECT_EQ(s.BACKCOLOR, COLOUR_GRAY) << "kept";
    EXPECT_EQ(s.GRIDCOLOR, COLOUR_BLUE);
}

} // namespace
