// Value parsing and formatting for the command language (see values.h).
#include "model/values.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "diag/diag_print.h"
#include "model/display_settings.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only the letters a to z are folded, so code-page and UTF-8 bytes pass through unchanged.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads 1 to maxDigits digits at text[i] into value; advances i. Returns the
// number of digits read (0 when text[i] is no digit).
int ReadDigits(std::string_view text, std::size_t &i, int maxDigits, int32_t &value) {
    int count = 0;
    value = 0;
    // Callers pass at most 9 digits, so the value stays below 10^9 and fits int32_t. Leading zeros
    // count as digits.
    while (i < text.size() && count < maxDigits && IsDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        i++;
        count++;
    }
    return count;
}

// Reads an optional "+" or "-" at text[i]; returns true for "-".
bool ReadSign(std::string_view text, std::size_t &i) {
    // A "+" is consumed but still reports a positive number.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
    return false;
}

// Skips a degree mark at text[i]: the code-page byte 0xF8, the UTF-8 sign, "o" or "O".
void SkipDegreeMark(std::string_view text, std::size_t &i) {
    if (i >= text.size()) return;
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The UTF-8 degree sign is two bytes, so both must be present before the position moves past
    // it.
    if (c == 0xF8 || c == 'o' || c == 'O') {
        i++;
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0xB0) {
        i += 2;
    }
}

struct ColourNameEntry {
    const char *name;
    int32_t code;
    // A name is offered only when the caller's limit reaches minLimit. For example, limit 9 allows
    // the first group plus BLACK, but none of the dark colours.
    int32_t minLimit; // accepted when the caller's limit is at least this
};

// In the order they are tried; the first match wins.
constexpr ColourNameEntry kColourNameTable[] = {
    {"WHITE", COLOUR_WHITE, 0},        {"RED", COLOUR_RED, 0},
    {"GREEN", COLOUR_GREEN, 0},        {"BLUE", COLOUR_BLUE, 0},
    {"PINK", COLOUR_PINK, 0},          {"MAGENTA", COLOUR_PINK, 0},
    {"CYAN", COLOUR_CYAN, 0},          {"TURQUOISE", COLOUR_CYAN, 0},
    {"YELLOW", COLOUR_YELLOW, 0},      {"GRAY", COLOUR_GRAY, 0},
    {"GREY", COLOUR_GRAY, 0},          {"BLACK", COLOUR_BLACK, 9},
    {"DARKRED", COLOUR_DARKRED, 10},   {"DARKGREEN", COLOUR_DARKGREEN, 10},
    {"DARKBLUE", COLOUR_DARKBLUE, 10}, {"PURPLE", COLOUR_PURPLE, 10},
    {"DARKPINK", COLOUR_PURPLE, 10},   {"DARKMAGENTA", COLOUR_PURPLE, 10},
    {"DARKCYAN", COLOUR_DARKCYAN, 10}, {"DARKTURQUOISE", COLOUR_DARKCYAN, 10},
    {"BROWN", COLOUR_BROWN, 10},       {"PALEGRAY", COLOUR_PALEGRAY, 16},
    {"PALEGREY", COLOUR_PALEGRAY, 16},
};

} // namespace

std::string NextWord(std::string &line, std::size_t maxLength) {
    // Only the blank separates words; a tab belongs to the word. For example, "  ab  cd" gives
    // "ab" and leaves " cd".
    std::size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos) {
        line.clear();
        return {};
    }
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && i - start < maxLength)
        i++;
    std::string word = line.substr(start, i - start);
    // Only one blank is consumed, so the rest of the line keeps any further blanks. A word that
    // was cut at maxLength consumes none, and its remainder becomes the next word.
    if (i < line.size() && line[i] == ' ') i++; // the one blank that ends the word
    line.erase(0, i);
    return word;
}

void UpperCaseWord(std::string &word) {
    for (char &c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

int32_t ParseInteger(std::string_view word) {
    std::size_t i = 0;
    bool negative = ReadSign(word, i);
    int32_t value;
    // With at most 9 digits the value always fits. A 10th digit stops the read, and then i != size
    // makes the word invalid. The words "", "+" and "-" give NO_VALUE.
    int digits = ReadDigits(word, i, 9, value);
    if (digits == 0 || i != word.size()) return NO_VALUE;
    return negative ? -value : value;
}

int32_t ParseThousandths(std::string_view word) {
    std::size_t i = 0;
    bool negative = ReadSign(word, i);
    int32_t whole = 0, fraction = 0;
    int wholeDigits = ReadDigits(word, i, 6, whole);
    int fractionDigits = 0;
    bool period = i < word.size() && word[i] == '.';
    if (period) {
        i++;
        fractionDigits = ReadDigits(word, i, 3, fraction);
    }
    // A leading period is allowed: ".5" is 500. A 4th fraction digit stays unread and fails the
    // end check.
    if (i != word.size() || (wholeDigits == 0 && !period)) return NO_VALUE;
    // Missing fraction digits are filled in, so "1.5" reads fraction 5, which becomes 500, and the
    // result is 1500.
    for (int d = fractionDigits; d < 3; d++)
        fraction *= 10;
    int32_t value = whole * 1000 + fraction;
    return negative ? -value : value;
}

std::string FormatThousandths(int32_t value) {
    char text[32];
    // The sign is printed apart from the magnitude. Dividing -500 directly would give a whole part
    // of 0 and lose the minus sign, but this way it prints "-0.500", which is trimmed to "-0.5".
    long magnitude = std::labs(static_cast<long>(value));
    std::snprintf(text, sizeof text, value < 0 ? "-%li.%03li" : "%li.%03li", magnitude / 1000,
                  magnitude % 1000);
    std::string result = text;
    // snprintf always writes at least "0.000", so the string is never empty here. Zero trims to
    // "0." and then to "0".
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.') result.pop_back();
    return result;
}

int32_t ParseDegrees(std::string_view word, int32_t mode) {
    int32_t limit;
    char northEast = 0, southWest = 0; // the accepted letters, none for a plain angle
    if (mode == kLatitudeMode) {
        limit = 90000;
        northEast = 'N';
        southWest = 'S';
    } else if (mode == kLongitudeMode) {
        limit = 180000;
        northEast = 'E';
        southWest = 'W';
    } else if (mode >= 0) {
        limit = mode;
    } else {
        return NO_VALUE;
    }

    std::size_t i = 0;
    bool negative = ReadSign(word, i);
    int32_t degrees, minutes = 0, seconds = 0, decimals = 0;
    if (ReadDigits(word, i, 3, degrees) == 0) return NO_VALUE;

    bool period = i < word.size() && word[i] == '.';
    if (period) {
        i++;
        int digits = ReadDigits(word, i, 3, decimals);
        for (int d = digits; d < 3; d++)
            decimals *= 10;
        // A 4th decimal digit makes the word invalid rather than being dropped.
        if (i < word.size() && IsDigit(word[i])) return NO_VALUE;
    } else {
        SkipDegreeMark(word, i);
        if (ReadDigits(word, i, 3, minutes) > 0) {
            if (i < word.size() && word[i] == '\'') i++;
            if (ReadDigits(word, i, 3, seconds) > 0) {
                if (i < word.size() && word[i] == '"') i++;
                if (i < word.size() && IsDigit(word[i])) return NO_VALUE;
            }
        }
    }

    if (i < word.size()) {
        char letter = Upper(word[i]);
        // The letter must be the last character, and it is accepted only in latitude or longitude
        // mode. S or W flips the sign, so "-10S" gives +10000.
        if (i + 1 != word.size() || northEast == 0) return NO_VALUE;
        if (letter == southWest)
            negative = !negative;
        else if (letter != northEast)
            return NO_VALUE;
    }

    int32_t value;
    if (period) {
        value = degrees * 1000 + decimals;
    } else {
        if (minutes > 59 || seconds > 59) return NO_VALUE;
        // Minutes and seconds become thousandths of a degree, rounded down. For example, 45°30'15"
        // gives 45000 + 1815000 / 3600 = 45504.
        value = degrees * 1000 + (1000 * (60 * minutes + seconds)) / 3600;
    }
    // The limit applies to the magnitude before the sign, so latitudes span -90000 to 90000.
    if (value > limit) return NO_VALUE;
    return negative ? -value : value;
}

void FormatLatLon(int32_t longitude, int32_t latitude, std::string &lonText, std::string &latText) {
    auto format = [](int32_t angle, char positive, char negativeLetter) {
        long magnitude = std::labs(static_cast<long>(angle));
        char text[32];
        std::snprintf(text, sizeof text, "%li\u00B0 %02li' %c", magnitude / 1000,
                      (magnitude % 1000) * 60 / 1000, angle < 0 ? negativeLetter : positive);
        return std::string(text);
    };
    lonText = format(longitude, 'E', 'W');
    latText = format(latitude, 'N', 'S');
}

int32_t ParseTime(std::string_view word) {
    std::size_t i = 0;
    bool negative = ReadSign(word, i);
    int32_t fields[3] = {0, 0, 0};
    for (int f = 0; f < 3; f++) {
        if (ReadDigits(word, i, 2, fields[f]) == 0) return NO_VALUE;
        if (f < 2 && i < word.size() && word[i] == ':') {
            i++;
            continue;
        }
        break;
    }
    // A colon after the third field is never consumed, so "1:2:3:" fails this check.
    if (i != word.size()) return NO_VALUE;
    if (fields[1] > 59 || fields[2] > 59) return NO_VALUE;
    int32_t total = 3600 * fields[0] + 60 * fields[1] + fields[2];
    // Hours are not checked alone. "24:00" gives 86400 and is accepted, while "24:00:01" exceeds
    // 86400 and is rejected. For example, "-5:30" gives -19800.
    if (total > 86400) return NO_VALUE;
    return negative ? -total : total;
}

int32_t ParseColour(std::string_view word, int32_t limit) {
    for (const ColourNameEntry &entry : kColourNameTable)
        if (limit >= entry.minLimit && SameWord(word, entry.name)) return entry.code;
    return NO_VALUE;
}

const char *ColourName(int32_t code) {
    for (const ColourCodeName &entry : kColourCodeNames)
        if (entry.code == code) return entry.name;
    return nullptr;
}

const char *OnOffText(uint8_t value) {
    return value ? "ON" : "OFF";
}

int AddDefaultExtension(std::string &name, std::string_view extension) {
    // A period anywhere in the name counts, including one in a directory part.
    if (name.find('.') != std::string::npos) return 0;
    // The 1 is the period. A 246-character name with "txt" reaches exactly 250 and is allowed; one
    // character more is refused.
    if (name.size() + extension.size() + 1 > kMaxFileNameLength) {
        DiagPrint("No room to add default extension .%.*s\n", static_cast<int>(extension.size()),
                  extension.data());
        return -1;
    }
    name += '.';
    name += extension;
    return 1;
}
