// The font table: the fonts that FONT defines by name, for the labels and
// clocks of marks, referred to by their 1-based position. The FONT command
// itself (checking the words, finding a face) is in the command language.
//
// At most 100 entries, kept in a fixed array in the order of definition.
// Entries are never removed or changed, so a position, once given out, stays
// valid for the life of the process. An entry is filled completely and then
// published by raising the count with release order, inside the process-wide
// critical section; readers (the drawing thread) load the count with acquire
// order and may then read every entry below it without a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t kMaxFonts = 100;
constexpr std::size_t kMaxFontNameLength = 10; // characters of a font's name
constexpr std::size_t kMaxFaceNameLength = 31; // characters of a face name
constexpr int32_t kDefaultFontPoints = 12;     // size of a font defined without SIZE

// One defined font.
struct FontEntry {
    int32_t id = 0;         // its 1-based position: the local identifier of its logical font
    int32_t heightPels = 0; // (points x vertical font resolution + 36) / 72
    int32_t colour = 0;     // colour code of its text
    char faceName[kMaxFaceNameLength + 1] = {}; // empty: the default face
    char name[kMaxFontNameLength + 2] = {};
};

// Number of fonts defined (FONTS). Any thread.
int32_t FontCount();

// The font at 1-based `position`, or nullptr when no font is there. Any thread.
const FontEntry *FontAt(int32_t position);

// The 1-based position of the font called `name` (case of letters ignored),
// or 0 when there is none. Any thread.
int32_t FindFont(std::string_view name);

// Results of AppendFont, which are also FONT's result codes.
constexpr int32_t kFontDefined = 0;
constexpr int32_t kFontBadWord = 1;
constexpr int32_t kFontNameTaken = 2;
constexpr int32_t kFontTableFull = 4;

// Appends a font inside the critical section. The full table and the name are
// checked there, so two threads defining fonts at once cannot both take the
// last place or the same name. A name of more than kMaxFontNameLength or a
// face name of more than kMaxFaceNameLength characters is refused, never cut.
// Any thread. Returns kFontDefined, kFontBadWord, kFontTableFull or
// kFontNameTaken (nothing reported).
int32_t AppendFont(std::string_view name, std::string_view faceName, int32_t colour,
                   int32_t heightPels);

// Empties the table. Only while no other thread can read it (tests).
void ResetFontTable();
