// Value parsing and formatting of the command language.
#include <gtest/gtest.h>

#include "model/values.h"
#include "model/display_settings.h"

namespace {

// NextWord returns the next word and removes exactly one blank after it. Further blanks stay, so
// "SET   SUNLIGHT ON" leaves "  SUNLIGHT ON", and the next call skips those two blanks.
TEST(NextWord, SkipsLeadingBlanksAndConsumesOneBlank) {
    std::string line = "  SET   SUNLIGHT ON";
    EXPECT_EQ(NextWord(line), "SET");
    EXPECT_EQ(line, "  SUNLIGHT ON");
    EXPECT_EQ(NextWord(line), "SUNLIGHT");
    EXPECT_EQ(line, "ON");
    EXPECT_EQ(NextWord(line), "ON");
    // The last word takes the rest of the line; after that an empty line gives an empty word.
    EXPECT_EQ(line, "");
    EXPECT_EQ(NextWord(line), "");
}

TEST(NextWord, BlanksOnlyAndTabs) {
    std::string blanks = "    ";
    EXPECT_EQ(NextWord(blanks), "");
    EXPECT_EQ(blanks, "");
    // Only the space separates words, so the tab stays inside "a\tb".
    std::string tabbed = "a\tb c"; // only the blank separates words
    EXPECT_EQ(NextWord(tabbed), "a\tb");
    EXPECT_EQ(tabbed, "c");
}

// A word longer than fifty characters is cut at fifty. The other ten stay at the head of the line
// with no blank consumed, so the next call returns them.
TEST(NextWord, LongWordIsCutAtFifty) {
    std::string sixty(60, 'x');
    std::string line = sixty + " tail";
    EXPECT_EQ(NextWord(line), std::string(50, 'x'));
    EXPECT_EQ(line, std::string(10, 'x') + " tail");
    EXPECT_EQ(NextWord(line), std::string(10, 'x'));
    EXPECT_EQ(line, "tail");

    // At exactly fifty letters the blank that ends the word is still consumed, leaving " z" with
    // one of the two blanks.
    std::string exact = std::string(50, 'y') + "  z"; // a 50-letter word keeps its ending blank
    EXPECT_EQ(NextWord(exact), std::string(50, 'y'));
    EXPECT_EQ(exact, " z");
}

// Case folding covers a-z only; bytes above ASCII and pairs such as "[" and "{" must match
// exactly, and words of different length never match.
TEST(SameWord, FoldsOnlyLetters) {
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"set", "SET", true}, {"SE", "SET", false},    {"SET", "SE", false}, {"", "", true},
        {"a1", "A1", true},   {"\xe9", "\xc9", false}, // no folding beyond a-z
        {"[", "{", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SameWord(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// ParseInteger takes an optional sign and digits, and nothing else in the word. The ten-digit
// 1234567890 is NO_VALUE although it fits in 32 bits, so nine digits is the limit. A leading blank
// or a decimal point also fails.
TEST(ParseInteger, Table) {
    struct Case {
        const char *word;
        int32_t value;
    } cases[] = {
        {"0", 0},
        {"-0", 0},
        {"+17", 17},
        {"-42", -42},
        {"999999999", 999999999},
        {"-999999999", -999999999},
        {"1234567890", NO_VALUE},
        {"+", NO_VALUE},
        {"-", NO_VALUE},
        {"", NO_VALUE},
        {"12a", NO_VALUE},
        {" 1", NO_VALUE},
        {"1.0", NO_VALUE},
        {"--1", NO_VALUE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseInteger(c.word), c.value) << c.word;
}

// The result is the value times 1000: "12.5" gives 12500, ".25" gives 250 and a lone "." gives 0.
// At most six integer digits and three decimals are allowed, so 999999.999 is the largest. A
// fourth decimal, a second point, a comma or an exponent gives NO_VALUE.
TEST(ParseThousandths, Table) {
    struct Case {
        const char *word;
        int32_t value;
    } cases[] = {
        {"12.5", 12500},
        {"5.", 5000},
        {".25", 250},
        {".", 0},
        {"-1.001", -1001},
        {"+3", 3000},
        {"999999.999", 999999999},
        {"1234567", NO_VALUE},
        {"1.2345", NO_VALUE},
        {"1.2.3", NO_VALUE},
        {"", NO_VALUE},
        {"-", NO_VALUE},
        {"1,5", NO_VALUE},
        {"e3", NO_VALUE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseThousandths(c.word), c.value) << c.word;
}

// Trailing zeros of the fraction and a bare point are dropped (90000 gives "90"), a leading 0 is
// written (833 gives "0.833"), and the sign stays on small negatives (-500 gives "-0.5").
TEST(FormatThousandths, Table) {
    struct Case {
        int32_t value;
        const char *text;
    } cases[] = {
        {12500, "12.5"}, {90000, "90"},   {833, "0.833"},
        {0, "0"},        {-500, "-0.5"},  {100, "0.1"},
        {-90000, "-90"}, {1001, "1.001"}, {-2147483647, "-2147483.647"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatThousandths(c.value), c.text) << c.value;
}

// Results are thousandths of a degree. Latitude mode allows ±90 with N or S, and longitude mode
// allows ±180 with E or W. A positive mode means a plain angle limited to that many thousandths,
// and a negative mode always fails. S or W negates, so "-10S" gives 10000. Minutes and seconds
// truncate: "1234" is 123° 4', which is 123000 + 66. 36" adds 10, and 1" adds nothing. The degree
// sign may be the byte \xF8, UTF-8, o or O.
TEST(ParseDegrees, Table) {
    struct Case {
        const char *word;
        int32_t mode;
        int32_t value;
    } cases[] = {
        // latitudes
        {"90N", kLatitudeMode, 90000},
        {"90.001", kLatitudeMode, NO_VALUE},
        {"45S", kLatitudeMode, -45000},
        {"45s", kLatitudeMode, -45000},
        {"45E", kLatitudeMode, NO_VALUE},
        {"51\xF8"
         "30'",
         kLatitudeMode, 51500}, // code-page degree sign
        {"51\u00B0"
         "30'N",
         kLatitudeMode, 51500}, // UTF-8 degree sign
        {"51o30'", kLatitudeMode, 51500},
        {"51O30", kLatitudeMode, 51500},
        {"12.3456", kLatitudeMode, NO_VALUE},
        {"-10S", kLatitudeMode, 10000},
        {"12.05", kLatitudeMode, 12050},
        {"12.", kLatitudeMode, 12000},
        {"12.5", kLatitudeMode, 12500},
        {"0\xF8"
         "0'1",
         kLatitudeMode, 0},
        {"0\xF8"
         "0'1\"",
         kLatitudeMode, 0},
        {"10\xF8"
         "0'36\"",
         kLatitudeMode, 10010},
        {"10\xF8"
         "0'36\"1",
         kLatitudeMode, NO_VALUE},         // a digit after the seconds
        {"1234", kLongitudeMode, 123066},  // taken three at a time: 123 deg 4 min
        {"1230", kLatitudeMode, NO_VALUE}, // 123 degrees is beyond a latitude
        {"10\xF8"
         "60'",
         kLatitudeMode, NO_VALUE},         // minutes above 59
        {"10N5", kLatitudeMode, NO_VALUE}, // a letter that is not last
        {"N", kLatitudeMode, NO_VALUE},
        {"", kLatitudeMode, NO_VALUE},
        {"-", kLatitudeMode, NO_VALUE},
        {"10\xF8'", kLatitudeMode, NO_VALUE}, // an apostrophe without minutes
        {"10\xF8.5", kLatitudeMode, NO_VALUE},
        // longitudes
        {"180W", kLongitudeMode, -180000},
        {"-0.5", kLongitudeMode, -500},
        {"180.001E", kLongitudeMode, NO_VALUE},
        {"45N", kLongitudeMode, NO_VALUE},
        {"45w", kLongitudeMode, -45000},
        // plain angles
        {"18", 18000, 18000},
        {"18.001", 18000, NO_VALUE},
        {"-6", 18000, -6000},
        {"6N", 18000, NO_VALUE},
        {"5", -5, NO_VALUE}, // an unknown negative mode
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseDegrees(c.word, c.mode), c.value) << c.word << " mode " << c.mode;
}

// FormatLatLon writes whole degrees and two-digit minutes, truncated, plus a hemisphere letter,
// with zero as E and N. -73999 is 73.999°, or 59.94', shown as 59'.
TEST(FormatLatLon, Table) {
    struct Case {
        int32_t lon, lat;
        const char *lonText, *latText;
    } cases[] = {
        {-500, 51500, "0\u00B0 30' W", "51\u00B0 30' N"},
        {0, 0, "0\u00B0 00' E", "0\u00B0 00' N"},
        {180000, -90000, "180\u00B0 00' E", "90\u00B0 00' S"},
        {-73999, -33999, "73\u00B0 59' W", "33\u00B0 59' S"},
    };
    for (const Case &c : cases) {
        std::string lon, lat;
        FormatLatLon(c.lon, c.lat, lon, lat);
        EXPECT_EQ(lon, c.lonText);
        EXPECT_EQ(lat, c.latText);
    }
}

// The result is seconds from h, h:m or h:m:s with an optional sign: "1:2:3" gives 3723. Hours go
// up to 24, and 24:00:00 is the top. Minutes and seconds are at most 59. Empty fields, a fourth
// field or trailing letters give NO_VALUE.
TEST(ParseTime, Table) {
    struct Case {
        const char *word;
        int32_t value;
    } cases[] = {
        {"24:00:00", 86400}, {"24:00:01", NO_VALUE}, {"25", NO_VALUE},  {"0:90", NO_VALUE},
        {"1:2:3", 3723},     {"1:", NO_VALUE},       {"5", 18000},      {"-1:30", -5400},
        {"+0:0:59", 59},     {"0:0:60", NO_VALUE},   {"100", NO_VALUE}, {"1:2:3:4", NO_VALUE},
        {"", NO_VALUE},      {"-", NO_VALUE},        {":5", NO_VALUE},  {"1:05x", NO_VALUE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseTime(c.word), c.value) << c.word;
}

// Names match case-insensitively and include aliases such as magenta for PINK and turquoise for
// CYAN. The limit decides which colours pass: black needs 9, darkred 10 and palegrey 16, while
// White passes even at 0.
TEST(ParseColour, NamesAndLimits) {
    struct Case {
        const char *word;
        int32_t limit;
        int32_t code;
    } cases[] = {
        {"black", 9, COLOUR_BLACK},
        {"black", 8, NO_VALUE},
        {"palegrey", 15, NO_VALUE},
        {"palegrey", 16, COLOUR_PALEGRAY},
        {"White", 0, COLOUR_WHITE},
        {"magenta", 9, COLOUR_PINK},
        {"turquoise", 9, COLOUR_CYAN},
        {"grey", 9, COLOUR_GRAY},
        {"darkred", 9, NO_VALUE},
        {"darkred", 10, COLOUR_DARKRED},
        {"darkmagenta", 15, COLOUR_PURPLE},
        {"darkturquoise", 15, COLOUR_DARKCYAN},
        {"brown", 15, COLOUR_BROWN},
        {"orange", 16, NO_VALUE},
        {"", 16, NO_VALUE},
        {"REDD", 16, NO_VALUE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseColour(c.word, c.limit), c.code) << c.word << " limit " << c.limit;
}

// Each listed name parses back to its own code under kColourLimitAll. Codes with no entry, such as
// 0, 7 and NO_VALUE, give nullptr.
TEST(ColourName, EveryCodeRoundTrips) {
    for (const ColourCodeName &entry : kColourCodeNames) {
        ASSERT_NE(ColourName(entry.code), nullptr);
        EXPECT_EQ(ParseColour(ColourName(entry.code), kColourLimitAll), entry.code);
    }
    EXPECT_STREQ(ColourName(COLOUR_GRAY), "GRAY");
    EXPECT_EQ(ColourName(0), nullptr);
    EXPECT_EQ(ColourName(7), nullptr);
    EXPECT_EQ(ColourName(NO_VALUE), nullptr);
}

TEST(OnOffText, AnyNonZeroIsOn) {
    EXPECT_STREQ(OnOffText(0), "OFF");
    EXPECT_STREQ(OnOffText(1), "ON");
    EXPECT_STREQ(OnOffText(255), "ON");
}

// The extension is added, returning 1, only when the name has no dot at all, even in a folder
// part. A 250-character result is allowed, but a longer one gives -1 and leaves the name
// unchanged.
TEST(AddDefaultExtension, Table) {
    struct Case {
        std::string name;
        int result;
        std::string after;
    } cases[] = {
        {"demo", 1, "demo.trv"},
        {"my.macro", 0, "my.macro"},
        {"../macros/tour", 0, "../macros/tour"},
        {"dir.d/tour", 0, "dir.d/tour"},
        {std::string(246, 'a'), 1, std::string(246, 'a') + ".trv"}, // exactly 250
        {std::string(247, 'a'), -1, std::string(247, 'a')},
    };
    for (Case &c : cases) {
        // The name is worked on as a copy, so the failure message still shows the input.
        std::string name = c.name;
        EXPECT_EQ(AddDefaultExtension(name, "trv"), c.result) << c.name;
        EXPECT_EQ(name, c.after);
    }
}

} // namespace
