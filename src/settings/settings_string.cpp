// Encoding and applying the settings string (see settings_string.h).
//
// ApplySettings splits the text into its words first and only then takes the
// process-wide critical section, inside which each word is parsed and stored by
// its own small routine. Parsing allocates nothing, so the hold is short and
// does no heap work, diagnostic output, waiting or posting.
#include "settings/settings_string.h"

#include <array>
#include <cassert>
#include <cstdint>

#include "model/values.h"
#include "platform/sync.h"

namespace {

// Limits of the numeric words, in thousandths or seconds.
constexpr int32_t kLatitudeLimit = 90000;
constexpr int32_t kLongitudeLimit = 180000;
constexpr int32_t kTwilightLimit = 90000;
constexpr int32_t kRefreshMax = 86400;

// ---- Encoding ----

// A switch as its digit: "1" for any non-zero byte, so a reader that takes only
// "1" as ON reads it back as ON.
char SwitchDigit(uint8_t value) {
    return value != 0 ? '1' : '0';
}

// The switches in the order of their word, as one digit each.
template <std::size_t N>
std::string SwitchDigits(const std::array<uint8_t, N> &values) {
    std::string digits;
    for (uint8_t value : values)
        digits += SwitchDigit(value);
    return digits;
}

// The colour's name, or the placeholder that no reader accepts for a code
// without a name.
std::string ColourWord(int32_t code) {
    const char *name = ColourName(code);
    return name != nullptr ? name : kUnnamedColourWord;
}

// ---- Applying: one routine per word, each given a non-empty word ----
//
// Each routine parses its word and stores only a valid value; an invalid word
// leaves its settings as they were. Each returns whether it used its word.

using WordApplier = bool (*)(std::string_view word, DisplaySettings &s);

uint8_t SwitchFromChar(char c) {
    return c == '1' ? 1 : 0;
}

// A thousandths value of magnitude at most `limit`, or NO_VALUE.
int32_t ParseBoundedThousandths(std::string_view word, int32_t limit) {
    int32_t value = ParseThousandths(word);
    if (value == NO_VALUE || value < -limit || value > limit) return NO_VALUE;
    return value;
}

// Word 1.
bool ApplyViewLatWord(std::string_view word, DisplaySettings &s) {
    int32_t value = ParseBoundedThousandths(word, kLatitudeLimit);
    if (value == NO_VALUE) return false;
    s.VIEWLAT = value;
    return true;
}

// Word 2.
bool ApplyViewLonWord(std::string_view word, DisplaySettings &s) {
    int32_t value = ParseBoundedThousandths(word, kLongitudeLimit);
    if (value == NO_VALUE) return false;
    s.VIEWLON = value;
    return true;
}

// Word 3 is reserved: read like word 2 and not used.
bool ApplyReservedWord(std::string_view word, DisplaySettings &) {
    return ParseBoundedThousandths(word, kLongitudeLimit) != NO_VALUE;
}

// Word 4: 1 to 5 digits; switches beyond the word's length keep their values.
bool ApplyWindowSwitchesWord(std::string_view word, DisplaySettings &s) {
    const std::array<SwitchField *, 5> switches = {&s.mouseButton2, &s.DESKTOP, &s.IDLEDRAW,
                                                   &s.CROSSHAIR, &s.useMenuBar};
    if (word.size() > switches.size()) return false;
    for (std::size_t i = 0; i < word.size(); i++)
        *switches[i] = SwitchFromChar(word[i]);
    return true;
}

// Word 5 in the older form of six digits: no 15-degree lines and no
// equator-and-poles choice, which keep their values. A 10-degree spacing wins
// over a 30-degree one given with it.
bool ApplyOlderGridWord(std::string_view word, DisplaySettings &s) {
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
    return true;
}

// Word 5: six digits (older form), or eight or more of which the first nine
// count (a missing ninth turns the equator-and-poles choice off); any other
// length changes nothing.
bool ApplyGridWord(std::string_view word, DisplaySettings &s) {
    if (word.size() == 6) return ApplyOlderGridWord(word, s);
    if (word.size() < 8) return false;
    const std::array<SwitchField *, 9> switches = {&s.gridLat10, &s.gridLat15,  &s.gridLat30,
                                                   &s.gridLon10, &s.gridLon15,  &s.gridLon30,
                                                   &s.GRIDPOLAR, &s.GRIDTROPIC, &s.gridLat90};
    for (std::size_t i = 0; i < switches.size(); i++)
        *switches[i] = i < word.size() ? SwitchFromChar(word[i]) : 0;
    return true;
}

// Word 6: 2 to 4 digits for SUNLIGHT, SHADING, SPACE, STARLIGHT; the missing
// ones are OFF. Then STARLIGHT implies SPACE, and SPACE implies SUNLIGHT.
bool ApplyLightingWord(std::string_view word, DisplaySettings &s) {
    if (word.size() < 2 || word.size() > 4) return false;
    uint8_t sunlight = SwitchFromChar(word[0]);
    uint8_t shading = SwitchFromChar(word[1]);
    uint8_t space = word.size() >= 3 ? SwitchFromChar(word[2]) : 0;
    uint8_t starlight = word.size() >= 4 ? SwitchFromChar(word[3]) : 0;
    if (starlight) space = 1;
    if (space) sunlight = 1;
    if (!sunlight) space = starlight = 0;
    s.SUNLIGHT = sunlight;
    s.SHADING = shading;
    s.SPACE = space;
    s.STARLIGHT = starlight;
    return true;
}

// Word 7: seconds from 0 to 86400; 0 is stored as it is.
bool ApplyRefreshWord(std::string_view word, DisplaySettings &s) {
    int32_t value = ParseInteger(word);
    if (value == NO_VALUE || value < 0 || value > kRefreshMax) return false;
    s.REFRESH = value;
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

// Word 8: a grey percentage (older form), or any of the sixteen colour names.
bool ApplyBackColourWord(std::string_view word, DisplaySettings &s) {
    int32_t percent = ParseInteger(word);
    if (percent != NO_VALUE && percent >= 0 && percent <= 100) {
        s.BACKCOLOR = ColourOfGreyPercent(percent);
        return true;
    }
    int32_t colour = ParseColour(word, kColourLimitAll);
    if (colour == NO_VALUE) return false;
    s.BACKCOLOR = colour;
    return true;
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

// Word 9: a letter and a percentage from 0 to 100 (older form; only the eight
// words above change anything), or a colour name other than pale gray.
bool ApplyGridColourWord(std::string_view word, DisplaySettings &s) {
    assert(!word.empty());
    int32_t percent = ParseInteger(word.substr(1));
    if (percent != NO_VALUE && percent >= 0 && percent <= 100) {
        for (const OlderGridColour &older : kOlderGridColours)
            if (SameWord(word, older.word)) {
                s.GRIDCOLOR = older.colour;
                return true;
            }
        return false;
    }
    int32_t colour = ParseColour(word, kColourLimitNoPaleGray);
    if (colour == NO_VALUE) return false;
    s.GRIDCOLOR = colour;
    return true;
}

// Word 10: any thousandths value of magnitude up to 90 degrees.
bool ApplyTwilightWord(std::string_view word, DisplaySettings &s) {
    int32_t value = ParseBoundedThousandths(word, kTwilightLimit);
    if (value == NO_VALUE) return false;
    s.TWILIGHT = value;
    return true;
}

// Word 11: one of the nine land and water colours.
bool ApplyLandColourWord(std::string_view word, DisplaySettings &s) {
    int32_t colour = ParseColour(word, kColourLimitLandWater);
    if (colour == NO_VALUE) return false;
    s.LANDCOLOR = colour;
    return true;
}

// Word 12: the same colours.
bool ApplyWaterColourWord(std::string_view word, DisplaySettings &s) {
    int32_t colour = ParseColour(word, kColourLimitLandWater);
    if (colour == NO_VALUE) return false;
    s.WATERCOLOR = colour;
    return true;
}

// The routines of the words, in word order.
constexpr std::array<WordApplier, kSettingsWordCount> kWordAppliers = {
    ApplyViewLatWord,    ApplyViewLonWord,  ApplyReservedWord,   ApplyWindowSwitchesWord,
    ApplyGridWord,       ApplyLightingWord, ApplyRefreshWord,    ApplyBackColourWord,
    ApplyGridColourWord, ApplyTwilightWord, ApplyLandColourWord, ApplyWaterColourWord,
};

} // namespace

std::string EncodeSettings(const DisplaySettings &s) {
    int32_t viewLat, viewLon;
    {
        CriticalSectionGuard guard; // the view centre changes as a pair
        viewLat = s.VIEWLAT;
        viewLon = s.VIEWLON;
    }
    const std::array<std::string, kSettingsWordCount> words = {
        FormatThousandths(viewLat),
        FormatThousandths(viewLon),
        "+0",
        SwitchDigits(std::array<uint8_t, 5>{s.mouseButton2, s.DESKTOP, s.IDLEDRAW, s.CROSSHAIR,
                                            s.useMenuBar}),
        SwitchDigits(std::array<uint8_t, 9>{s.gridLat10, s.gridLat15, s.gridLat30, s.gridLon10,
                                            s.gridLon15, s.gridLon30, s.GRIDPOLAR, s.GRIDTROPIC,
                                            s.gridLat90}),
        SwitchDigits(std::array<uint8_t, 4>{s.SUNLIGHT, s.SHADING, s.SPACE, s.STARLIGHT}),
        std::to_string(s.REFRESH.load()),
        ColourWord(s.BACKCOLOR),
        ColourWord(s.GRIDCOLOR),
        FormatThousandths(s.TWILIGHT),
        ColourWord(s.LANDCOLOR),
        ColourWord(s.WATERCOLOR),
    };
    std::string line = words[0];
    for (std::size_t i = 1; i < words.size(); i++)
        line += ' ' + words[i];
    return line;
}

void ApplySettings(std::string_view text, DisplaySettings &s, std::vector<SettingsWord> *ignored) {
    if (text.empty()) return;
    std::string rest(text);
    std::array<std::string, kSettingsWordCount> words;
    for (std::string &word : words)
        word = NextWord(rest);

    std::array<bool, kSettingsWordCount> used{};
    {
        CriticalSectionGuard guard; // the drawing thread never sees half a string applied
        for (std::size_t i = 0; i < words.size(); i++)
            if (!words[i].empty()) used[i] = kWordAppliers[i](words[i], s); // missing: no change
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
