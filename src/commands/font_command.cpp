// The FONT command, which defines a font of the font table (model/font_table.h).
//
// FONT name [SIZE points] [COLOR colour | COLOUR colour] [FACE face name]
// checks its words, tests that a face can be had for the face name (a
// substitute face is accepted), and appends the definition.
#include "commands/command_handlers.h"
#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "model/font_table.h"
#include "model/graphics_list.h"
#include "model/values.h"
#include "platform/fonts.h"
#include "platform/sync.h"

namespace {

// Result code of FONT besides those of AppendFont.
constexpr int32_t kFontUnavailable = 3;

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
//
// An empty face name asks for the display's default face, which the window
// system always answers (with a substitute at worst), so its test cannot fail:
// it is not looked up here unless DIAG wants the face described. Finding a
// face costs fontconfig's whole configuration, which a run that never draws
// text (every run of the batch renderer without marks) then never reads; the
// text pass finds the face when it first draws in it.
int32_t TestFace(const FontDefinition &font, int32_t heightPels) {
    bool diag = displaySettings.DIAG;
    if (font.faceName.empty() && !diag) return kFontDefined;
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

} // namespace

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

    int32_t appended = AppendFont(font.name, font.faceName, font.colour, heightPels);
    if (appended == kFontTableFull) ReportCommandError("Too many fonts");
    if (appended == kFontNameTaken) ReportCommandError("Font already defined");
    return appended;
}
