// The settings string: the kept settings as one line of twelve words.
//
// The settings a user chooses through the menus survive a restart as one line
// of text in the user profile. EncodeSettings writes the line from the
// settings record; ApplySettings reads it back, word by word, and also accepts
// the older forms of the grid, background and grid-colour words that earlier
// versions wrote.
//
// The words, separated by single blanks:
//    1  VIEWLAT in degrees, thousandths form ("-12.5", "0")
//    2  VIEWLON, the same form
//    3  reserved, always "+0"
//    4  mouseButton2 DESKTOP IDLEDRAW CROSSHAIR useMenuBar, one digit each
//    5  gridLat10 gridLat15 gridLat30 gridLon10 gridLon15 gridLon30 GRIDPOLAR
//       GRIDTROPIC gridLat90, one digit each
//    6  SUNLIGHT SHADING SPACE STARLIGHT, one digit each
//    7  REFRESH in seconds
//    8  BACKCOLOR name
//    9  GRIDCOLOR name
//   10  TWILIGHT in degrees, thousandths form
//   11  LANDCOLOR name
//   12  WATERCOLOR name
//
// Neither operation moves menu check marks or requests a redraw: the callers
// that restore settings follow ApplySettings with the menu synchronisation and
// a redraw.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/display_settings.h"

// Number of words in a settings string.
constexpr std::size_t kSettingsWordCount = 12;

// Written in place of a colour name when a colour field holds a code that has
// no name (a record whose colours are not yet assigned). ApplySettings rejects
// it, so reading such a string back leaves that colour as it was.
constexpr const char *kUnnamedColourWord = "?";

// A word of a settings string: its place (1 for the first) and its text.
struct SettingsWord {
    std::size_t position;
    std::string text;
};

// Forms the settings string of `settings`. Switches are written as "1" for any
// non-zero byte and "0" for zero. VIEWLAT and VIEWLON are read together inside
// the process-wide critical section, so the caller must not hold it; the other
// fields are read as they stand. Changes nothing.
std::string EncodeSettings(const DisplaySettings &settings = displaySettings);

// Applies every valid word of a settings string to `settings`; an invalid or
// missing word leaves its settings unchanged and words after the twelfth are
// ignored. An empty text does nothing. All stores happen inside one hold of the
// process-wide critical section, so a snapshot never sees half a string
// applied; the caller must not hold it. A REFRESH of 0 is stored as 0 (the
// menu synchronisation turns it into 1). Moves no check mark and requests no
// redraw.
// When `ignored` is given, each word that changed nothing because it is not
// valid for its place, and each word after the twelfth, is added to it (after
// the critical section is left).
void ApplySettings(std::string_view text, DisplaySettings &settings = displaySettings,
                   std::vector<SettingsWord> *ignored = nullptr);
