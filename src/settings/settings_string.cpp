// Encoding and applying the settings string (see settings_string.h).
//
// Which field each word holds comes from the settings table. ApplySettings
// splits the text into its words first and only then takes the process-wide
// critical section, inside which each word is parsed and stored. Parsing
// allocates nothing (the table of words is made before), so the hold is short
// and does no heap work, diagnostic output, waiting or posting.
#include "settings/settings_string.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

#include "model/values.h"
#include "platform/sync.h"
#include "settings/settings_table.h"

namespace {

// The reserved third word, always written as it is and read as nothing.
constexpr std::size_t kReservedWord = 3;
constexpr const char *kReservedText = "+0";

// The words of switches and their lengths.
constexpr std::size_t kWindowWord = 4;
constexpr std::size_t kGridWord = 5;
constexpr std::size_t kLightingWord = 6;

// The rows of one word of the string: for a word of switches, in digit order;
// for any other word, its one row. Built once from the settings table.
struct WordRows {
    std::array<std::vector<const SettingRow *>, kSettingsWordCount + 1> rows;
    WordRows() {
        for (const SettingRow &row : SettingsTable())
            if (row.word != 0) rows[row.word].push_back(&row);
        for (auto &list : rows)
            std::sort(list.begin(), list.end(),
                      [](const SettingRow *a, const SettingRow *b) { return a->digit < b->digit; });
    }
};

const std::vector<const SettingRow *> &RowsOfWord(std::size_t word) {
    static const WordRows table;
    assert(word >= 1 && word <= kSettingsWordCount);
    return table.rows[word];
}

bool IsSwitchWord(std::size_t word) {
    return word == kWindowWord || word == kGridWord || word == kLightingWord;
}

// ---- Encoding ----

// A switch as its digit: "1" for any non-zero byte, so a reader that takes only
// "1" as ON reads it back as ON.
char SwitchDigit(uint8_t value) {
    return value != 0 ? '1' : '0';
}

// The colour's name, or the placeholder that no reader accepts for a code
// without a name.
std::string ColourWord(int32_t code) {
    const char *name = ColourName(code);
    return name != nullptr ? name : kUnnamedColourWord;
}

// The text of one word for `s`; the view centre's words take `viewLat` and
// `viewLon`, read as a pair.
std::string EncodeWord(std::size_t word, const DisplaySettings &s, int32_t viewLat,
                       int32_t viewLon) {
    if (word == kReservedWord) return kReservedText;
    const std::vector<const SettingRow *> &rows = RowsOfWord(word);
    if (IsSwitchWord(word)) {
        std::string digits;
        for (const SettingRow *row : rows)
            digits += SwitchDigit(s.*row->switchField);
        return digits;
    }
    assert(rows.size() == 1);
    const SettingRow &row = *rows[0];
    int32_t value = s.*row.numberField;
    if (row.numberField == &DisplaySettings::VIEWLAT) value = viewLat;
    if (row.numberField == &DisplaySettings::VIEWLON) value = viewLon;
    switch (row.kind) {
    case SettingKind::Colour:
        return ColourWord(value);
    case SettingKind::Integer:
        return std::to_string(value);
    default:
        return FormatThousandths(value);
    }
}

// ---- Applying: one routine per word, each given a non-empty word ----
//
// Each routine parses its word and stores only a valid value; an invalid word
// leaves its settings as they were.

uint8_t SwitchFromChar(char c) {
    return c == '1' ? 1 : 0;
}

// A thousandths value of magnitude at most `limit`, or NO_VALUE.
int32_t ParseBoundedThousandths(std::string_view word, int32_t limit) {
    int32_t value = ParseThousandths(word);
    if (value == NO_VALUE || value < -limit || value > limit) return NO_VALUE;
    return value;
}

// The window switches: 1 to 5 digits; switches beyond the word's length keep
// their values.
bool ApplyWindowSwitches(std::string_view word, DisplaySettings &s) {
    const std::vector<const SettingRow *> &rows = RowsOfWord(kWindowWord);
    if (word.size() > rows.size()) return false;
    for (std::size_t i = 0; i < word.size(); i++)
        s.*rows[i]->switchField = SwitchFromChar(word[i]);
    return true;
}

// The grid word in the older form of six digits: parallels every 10 and 30,
// meridians every 10 and 30, polar circles, tropics; no 15-degree lines and no
// equator-and-poles choice, which keep their values. A 10-degree spacing wins
// over a 30-degree one given with it.
void ApplyOlderGridWord(std::string_view word, DisplaySettings &s) {
    assert(word.size() == 6);
    uint8_t lat10 = SwitchFromChar(word[0]);
    uint8_t lat30 = SwitchFromChar(word[1]);
    uint8_t lon10 = SwitchFromChar(word[2]);
    uint8_t lon30 = SwitchFromChar(word[3]);
    if (lat10) lat30 = 0;
    if (lon10) lon30 = 0;
    s.gridLat10 = lat10;
    s.gridLat30 = lat30;
    s.gridLon10 = lon10;
    s.gridLon30 = lon30;
    s.GRIDPOLAR = SwitchFromChar(word[4]);
    s.GRIDTROPIC = SwitchFromChar(word[5]);
}

// The grid word: six digits (older form), or eight or more of which the first
// nine count (a missing ninth turns the equator-and-poles choice off); any
// other length changes nothing.
bool ApplyGridSwitches(std::string_view word, DisplaySettings &s) {
    if (word.size() == 6) {
        ApplyOlderGridWord(word, s);
        return true;
    }
    if (word.size() < 8) return false;
    const std::vector<const SettingRow *> &rows = RowsOfWord(kGridWord);
    for (std::size_t i = 0; i < rows.size(); i++)
        s.*rows[i]->switchField = i < word.size() ? SwitchFromChar(word[i]) : 0;
    return true;
}

// The lighting word: 2 to 4 digits for SUNLIGHT, SHADING, SPACE, STARLIGHT;
// the missing ones are OFF. The lighting chain then makes them consistent.
bool ApplyLightingSwitches(std::string_view word, DisplaySettings &s) {
    const std::vector<const SettingRow *> &rows = RowsOfWord(kLightingWord);
    if (word.size() < 2 || word.size() > rows.size()) return false;
    Lighting lighting;
    for (std::size_t i = 0; i < rows.size(); i++) {
        const uint8_t digit = i < word.size() ? SwitchFromChar(word[i]) : 0;
        const SwitchMember field = rows[i]->switchField;
        if (field == &DisplaySettings::SUNLIGHT)
            lighting.sunlight = digit;
        else if (field == &DisplaySettings::SPACE)
            lighting.space = digit;
        else if (field == &DisplaySettings::STARLIGHT)
            lighting.starlight = digit;
        else
            s.*field = digit; // SHADING, outside the chain
    }
    lighting = NormaliseLighting(lighting);
    s.SUNLIGHT = lighting.sunlight;
    s.SPACE = lighting.space;
    s.STARLIGHT = lighting.starlight;
    return true;
}

// The older background word: a grey level in percent, 0 to 100.
int32_t ColourOfGreyPercent(int32_t percent) {
    assert(percent >= 0 && percent <= 100);
    if (percent < 10) return COLOUR_BLACK;
    if (percent < 70) return COLOUR_GRAY;
    if (percent < 90) return COLOUR_PALEGRAY;
    return COLOUR_WHITE;
}

// The older grid-colour words: a colour letter and a percentage.
struct OlderGridColour {
    const char *word;
    int32_t colour;
};
constexpr OlderGridColour kOlderGridColours[] = {
    {"R100", COLOUR_RED},     {"R50", COLOUR_DARKRED}, {"C100", COLOUR_CYAN},
    {"C50", COLOUR_DARKCYAN}, {"Y100", COLOUR_YELLOW}, {"Y50", COLOUR_BROWN},
    {"M100", COLOUR_PINK},    {"M50", COLOUR_PURPLE},
};

// The older forms of the colour words: the background as a grey percentage,
// the grid colour as a letter and a percentage from 0 to 100 (only the eight
// words above change anything). Returns true when `word` is in an older form,
// with `used` telling whether it changed the colour.
bool ApplyOlderColourWord(const SettingRow &row, std::string_view word, DisplaySettings &s,
                          bool &used) {
    used = false;
    if (row.numberField == &DisplaySettings::BACKCOLOR) {
        int32_t percent = ParseInteger(word);
        if (percent == NO_VALUE || percent < 0 || percent > 100) return false;
        s.BACKCOLOR = ColourOfGreyPercent(percent);
        used = true;
        return true;
    }
    if (row.numberField == &DisplaySettings::GRIDCOLOR) {
        int32_t percent = ParseInteger(word.substr(1));
        if (percent == NO_VALUE || percent < 0 || percent > 100) return false;
        for (const OlderGridColour &older : kOlderGridColours) {
            if (SameWord(word, older.word)) {
                s.GRIDCOLOR = older.colour;
                used = true;
            }
        }
        return true;
    }
    return false;
}

// A word of one number: an angle in thousandths within the row's limit for
// the string, an integer within SET's range (REFRESH: 0 is stored as it is),
// or a colour name within SET's limit (after the older forms).
bool ApplyNumberWord(const SettingRow &row, std::string_view word, DisplaySettings &s) {
    int32_t value = NO_VALUE;
    switch (row.kind) {
    case SettingKind::Integer:
        value = ParseInteger(word);
        if (value != NO_VALUE && (value < row.low || value > row.high)) value = NO_VALUE;
        break;
    case SettingKind::Colour:
        if (bool used = false; ApplyOlderColourWord(row, word, s, used)) return used;
        value = ParseColour(word, row.high);
        break;
    default:
        assert(row.stringLimit > 0);
        value = ParseBoundedThousandths(word, row.stringLimit);
        break;
    }
    if (value == NO_VALUE) return false;
    s.*row.numberField = value;
    return true;
}

// Applies word `index` (1..12); returns false when the word was not valid.
bool ApplyWord(std::size_t index, std::string_view word, DisplaySettings &s) {
    switch (index) {
    case kReservedWord:
        // Read like the longitude word and not used.
        return ParseBoundedThousandths(word, 180000) != NO_VALUE;
    case kWindowWord:
        return ApplyWindowSwitches(word, s);
    case kGridWord:
        return ApplyGridSwitches(word, s);
    case kLightingWord:
        return ApplyLightingSwitches(word, s);
    default:
        return ApplyNumberWord(*RowsOfWord(index)[0], word, s);
    }
}

} // namespace

std::string EncodeSettings(const DisplaySettings &s) {
    int32_t viewLat, viewLon;
    {
        CriticalSectionGuard guard; // the view centre changes as a pair
        viewLat = s.VIEWLAT;
        viewLon = s.VIEWLON;
    }
    std::string line;
    for (std::size_t word = 1; word <= kSettingsWordCount; word++) {
        if (word > 1) line += ' ';
        line += EncodeWord(word, s, viewLat, viewLon);
    }
    return line;
}

void ApplySettings(std::string_view text, DisplaySettings &s, std::vector<SettingsWord> *ignored) {
    if (text.empty()) return;
    std::string rest(text);
    std::array<std::string, kSettingsWordCount> words;
    for (std::string &word : words)
        word = NextWord(rest);
    RowsOfWord(1); // the word table is built before the critical section is taken

    std::array<bool, kSettingsWordCount> used{};
    {
        CriticalSectionGuard guard; // the drawing thread never sees half a string applied
        for (std::size_t i = 0; i < words.size(); i++)
            if (!words[i].empty()) used[i] = ApplyWord(i + 1, words[i], s); // missing: no change
    }
    if (ignored == nullptr) return;
    for (std::size_t i = 0; i < words.size(); i++)
        if (!words[i].empty() && !used[i]) ignored->push_back({i + 1, words[i]});
    for (std::size_t position = kSettingsWordCount + 1;; position++) {
        std::string word = NextWord(rest);
        if (word.empty()) break;
        ignored->push_back({position, word});
    }
}
