// Parsing and formatting of the values of the command language: words,
// integers, thousandths, angles, latitudes and longitudes, times of day,
// colour names, switches and file names.
//
// Pure functions on texts and numbers, safe on any thread. Every parser
// returns NO_VALUE when its text is not a valid value; callers report the
// error in their own words. Only the blank separates words, and case is folded
// for the letters a to z alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Longest word NextWord returns; a longer one is cut and its rest becomes the next word.
constexpr std::size_t kMaxWordLength = 50;
// Room for a file name, AddDefaultExtension's limit.
constexpr std::size_t kMaxFileNameLength = 250;

// Mode values of ParseDegrees besides a plain angle's limit (>= 0).
constexpr int32_t kLatitudeMode = -90000;
constexpr int32_t kLongitudeMode = -180000;

// Colour-name limits: background (all names), grid/draw/track/font colours (all
// but pale gray), land and water (the first group and black).
constexpr int32_t kColourLimitAll = 16;
constexpr int32_t kColourLimitNoPaleGray = 15;
constexpr int32_t kColourLimitLandWater = 9;

// Takes the first word off `line`: leading blanks are skipped, the word ends at
// a blank (which is consumed, exactly one) or after `maxLength` characters (50
// unless a caller needs whole words, such as MACRO's file name); what is left
// becomes the line. Returns an empty word when the line held only blanks.
std::string NextWord(std::string &line, std::size_t maxLength = kMaxWordLength);

// True when a and b are equal ignoring the case of a to z.
bool SameWord(std::string_view a, std::string_view b);

// Turns the letters a to z of `word` into upper case, in place, as the
// command language folds case (other bytes stay as they are).
void UpperCaseWord(std::string &word);

// Optional sign and 1 to 9 digits.
int32_t ParseInteger(std::string_view word);

// Optional sign, at most 6 digits, optionally a period and at most 3 digits:
// the value in thousandths.
int32_t ParseThousandths(std::string_view word);

// Thousandths as decimal text without trailing zeros: 12500 "12.5", -500 "-0.5".
std::string FormatThousandths(int32_t value);

// Degrees, minutes and seconds or decimal degrees, with an optional N/S or E/W
// letter. mode: kLatitudeMode, kLongitudeMode, or a plain angle's limit (>= 0).
// Returns millidegrees, or NO_VALUE.
int32_t ParseDegrees(std::string_view word, int32_t mode);

// Longitude and latitude as "D° MM' L" texts (UTF-8 degree sign).
void FormatLatLon(int32_t longitude, int32_t latitude, std::string &lonText, std::string &latText);

// [+|-]H[:M[:S]], each field 1 or 2 digits, at most 24 hours: signed seconds.
int32_t ParseTime(std::string_view word);

// A colour name within `limit` (see the kColourLimit constants): its colour code.
int32_t ParseColour(std::string_view word, int32_t limit);

// The first name of a colour code, or nullptr when the code is no colour.
const char *ColourName(int32_t code);

// "ON" for any non-zero switch, "OFF" for 0.
const char *OnOffText(uint8_t value);

// Adds "." and `extension` to a name that holds no period anywhere.
// Returns 1 when added, 0 when not needed, -1 when the result would exceed
// 250 characters (the name is then left as it was).
int AddDefaultExtension(std::string &name, std::string_view extension);
