// The font table and the FONT command (see font_table.h).
//
// FONT name [SIZE points] [COLOR colour | COLOUR colour] [FACE face name]
// checks its words, tests that a face can be had for the face name (a
// substitute face is accepted), and appends the definition.
#include "commands/font_table.h"

#include <array>
#include <atomic>
#include <cstring>

#include "commands/command_handlers.h"
#include "commands/graphics_list.h"
#include "commands/interpreter.h"
#include "commands/values.h"
#include "diag/diag_print.h"
#include "frame/display_settings.h"
#include "platform/fonts.h"
#include "platform/sync.h"

namespace {

// Entries below `published` are complete and never change again.
std::array<FontEntry, kMaxFonts> entries;
std::atomic<int32_t> published{0};

// Result codes of FONT.
constexpr int32_t kFontDefined = 0;
constexpr int32_t kFontBadWord = 1;
constexpr int32_t kFontNameTaken = 2;
constexpr int32_t kFontUnavailable = 3;
constexpr int32_t kFontTableFull = 4;

// The words of a definition, as checked.
struct FontDefinition {
    std::string name;
    int32_t points = kDefaultFontPoints;
    int32_t colour = COLOUR_YELLOW;
    std::string faceName;
};

std::string TrimBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Reads the keywords after the name. Returns 0, or kFontBadWord after
// reporting the first bad word.
int32_t ReadKeywords(std::string &line, FontDefinition &font) {
    for (std::string word = NextWord(line); !word.empty(); word = NextWord(line)) {
        if (SameWord(word, "SIZE")) {
            int32_t points = ParseInteger(NextWord(line));
            if (points < 1 || points > 100) {
                ReportCommandError("Bad size");
                return kFontBadWord;
            }
            font.points = points;
        } else if (SameWord(word, "FACE")) {
            if (line.size() > kMaxFaceNameLength) {
                ReportCommandError("Face name too long");
                return kFontBadWord;
            }
            font.faceName = TrimBlanks(line);
            line.clear();
        } else if (SameWord(word, "COLOR") || SameWord(word, "COLOUR")) {
            int32_t colour = ParseColour(NextWord(line), kColourLimitNoPaleGray);
            if (colour == NO_VALUE) {
                ReportCommandError("Bad color");
                return kFontBadWord;
            }
            font.colour = colour;
        } else {
            ReportCommandError(("Bad keyword '" + word + "'").c_str());
            return kFontBadWord;
        }
    }
    return 0;
}

// Writes what the face found for a definition looks like (DIAG).
void DescribeFace(const FontFace &face, int32_t points) {
    FontDescription d = FontDescribe(face);
    std::string fullName = d.style.empty() ? d.family : d.family + " " + d.style;
    DiagPrint("> Family: '%s'\n", d.family.c_str());
    DiagPrint("> Face: '%s'\n", fullName.c_str());
    DiagPrint("> Maxa, Maxd: %li %li\n", static_cast<long>(d.maxAscender),
              static_cast<long>(d.maxDescender));
    DiagPrint("> Points: %i\n", static_cast<int>(points));
    DiagPrint("> Type, Defn: %x %x\n", d.typeFlags, d.definitionFlags);
}

// Tests that a face can be had for the definition. Returns kFontDefined or
// kFontUnavailable (reported).
int32_t TestFace(const FontDefinition &font, int32_t heightPels) {
    bool diag = displaySettings.DIAG;
    FontFace face;
    int match = FontOpen(font.faceName, heightPels, face);
    if (diag) DiagPrint("RC from GCLF: %li\n", static_cast<long>(match));
    if (match == kFontNotFound) {
        ReportCommandError("Unable to find font");
        return kFontUnavailable;
    }
    if (diag) DescribeFace(face, font.points);
    return kFontDefined;
}

// Appends the definition inside the critical section. The full table and the
// name are checked again there, so two threads defining fonts at once cannot
// both take the last place or the same name. Returns kFontDefined,
// kFontTableFull or kFontNameTaken (not yet reported).
int32_t AppendFont(const FontDefinition &font, int32_t heightPels) {
    CriticalSectionGuard critical;
    int32_t count = published.load(std::memory_order_relaxed);
    if (count >= kMaxFonts) return kFontTableFull;
    if (FindFont(font.name) != 0) return kFontNameTaken;
    FontEntry &entry = entries[static_cast<std::size_t>(count)];
    entry = FontEntry();
    entry.id = count + 1;
    entry.heightPels = heightPels;
    entry.colour = font.colour;
    std::memcpy(entry.faceName, font.faceName.data(), font.faceName.size());
    std::memcpy(entry.name, font.name.data(), font.name.size());
    published.store(count + 1, std::memory_order_release);
    FONTS = count + 1;
    return kFontDefined;
}

} // namespace

int32_t FontCount() {
    return published.load(std::memory_order_acquire);
}

const FontEntry *FontAt(int32_t position) {
    if (position < 1 || position > FontCount()) return nullptr;
    return &entries[static_cast<std::size_t>(position - 1)];
}

int32_t FindFont(std::string_view name) {
    int32_t count = FontCount();
    for (int32_t i = 0; i < count; i++)
        if (SameWord(entries[static_cast<std::size_t>(i)].name, name)) return i + 1;
    return 0;
}

void ResetFontTable() {
    CriticalSectionGuard critical;
    published.store(0, std::memory_order_release);
    FONTS = 0;
}

int32_t CommandFont(std::string &line) {
    if (FontCount() >= kMaxFonts) {
        ReportCommandError("Too many fonts");
        return kFontTableFull;
    }
    FontDefinition font;
    font.name = NextWord(line);
    if (font.name.empty()) {
        ReportCommandError("No name");
        return kFontBadWord;
    }
    if (font.name.size() > kMaxFontNameLength) {
        ReportCommandError("Name too long");
        return kFontBadWord;
    }
    if (int32_t bad = ReadKeywords(line, font); bad != 0) return bad;
    if (FindFont(font.name) != 0) {
        ReportCommandError("Font already defined");
        return kFontNameTaken;
    }

    int32_t heightPels = FontHeightPels(font.points, fontResolution);
    if (displaySettings.DIAG)
        DiagPrint("Font '%s': %li (%li pels) color %li \"%s\"\n", font.name.c_str(),
                  static_cast<long>(font.points), static_cast<long>(heightPels),
                  static_cast<long>(font.colour), font.faceName.c_str());
    if (int32_t tested = TestFace(font, heightPels); tested != kFontDefined) return tested;

    int32_t appended = AppendFont(font, heightPels);
    if (appended == kFontTableFull) ReportCommandError("Too many fonts");
    if (appended == kFontNameTaken) ReportCommandError("Font already defined");
    return appended;
}
