// SET: changes one setting of the display settings record, "SET item value".
//
// The settings table (settings/settings_table.h) says how each item's value
// is read (a switch word, an integer, thousandths, degrees, a colour name, a
// grid spacing, or a routine of its own), which range it takes, and what it
// brings along: the lighting chain, the menu check marks, the view centre,
// the drawing thread's priority, desktop mode and the window title. Only the
// view items request a redraw; other callers redraw when they want the change
// shown.
//
// Every refusal is reported through ReportResult and leaves the settings as
// they were. Runs on whichever thread runs the interpreter.
#include <cassert>
#include <ctime>
#include <string>
#include <string_view>

#include "commands/command_handlers.h"
#include "commands/interpreter.h"
#include "menus/menu_model.h"
#include "menus/refresh_interval.h"
#include "model/display_settings.h"
#include "model/font_table.h"
#include "model/values.h"
#include "platform/window_system.h"
#include "runtime/messages.h"
#include "runtime/threads.h"
#include "settings/settings_table.h"

namespace {

// Result codes of SET.
constexpr int32_t kSetDone = 0;
constexpr int32_t kSetBadWord = 1;     // unknown item, bad MARKER, unknown font
constexpr int32_t kSetNoItem = 2;      // nothing after SET
constexpr int32_t kSetBadValue = 3;    // the value is not valid for the item
constexpr int32_t kSetJunk = 4;        // other words follow the value
constexpr int32_t kSetNoTimeZone = -1; // lighting switch before the time zone is known

constexpr std::size_t kTitleLength = 50;

// The item being set: its name in upper case and the rest of the line after it.
struct SetRequest {
    std::string item;
    std::string &line;
};

bool OnlyBlanks(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Takes the value word off the line into `word`. Returns 0, or 4 after
// reporting the rest of the line when anything but blanks follows the word.
int32_t ReadWordValue(SetRequest &request, std::string &word) {
    word = NextWord(request.line);
    if (!OnlyBlanks(request.line)) {
        ReportResult("'%s' junk found on SET %s", request.line.c_str(), request.item.c_str());
        return kSetJunk;
    }
    return kSetDone;
}

// Reads a switch word: ON gives 1, OFF 0, INVERT the opposite of `current`.
// Returns 0 with `value` set, 4 (junk) or 3 (not a switch word), reported.
int32_t ReadSwitch(SetRequest &request, uint8_t current, uint8_t &value) {
    std::string word;
    if (int32_t result = ReadWordValue(request, word); result != kSetDone) return result;
    if (SameWord(word, "ON")) {
        value = 1;
    } else if (SameWord(word, "OFF")) {
        value = 0;
    } else if (SameWord(word, "INVERT")) {
        value = current == 0 ? 1 : 0;
    } else {
        ReportResult("'%s' should be ON, OFF, or INVERT for SET %s", word.c_str(),
                     request.item.c_str());
        return kSetBadValue;
    }
    return kSetDone;
}

// Reads degrees in `mode` (ParseDegrees). Returns 0 with `value` set, or 4
// or 3, reported.
int32_t ReadDegrees(SetRequest &request, int32_t mode, int32_t &value) {
    std::string word;
    if (int32_t result = ReadWordValue(request, word); result != kSetDone) return result;
    value = ParseDegrees(word, mode);
    if (value == NO_VALUE) {
        ReportResult("'%s' is not valid degrees for SET %s", word.c_str(), request.item.c_str());
        return kSetBadValue;
    }
    return kSetDone;
}

// Reads a word and parses it with `parse`; a value outside [low, high] (or
// NO_VALUE) reports `message` with the word and the item. Returns 0 with
// `value` set, or 4 or 3, reported.
int32_t ReadNumber(SetRequest &request, int32_t (*parse)(std::string_view), int32_t low,
                   int32_t high, const char *message, int32_t &value) {
    std::string word;
    if (int32_t result = ReadWordValue(request, word); result != kSetDone) return result;
    value = parse(word);
    if (value == NO_VALUE || value < low || value > high) {
        ReportResult(message, word.c_str(), request.item.c_str());
        return kSetBadValue;
    }
    return kSetDone;
}

// The lighting switch a row stands for.
LightSwitch LightSwitchOf(const SettingRow &row) {
    if (row.switchField == &DisplaySettings::SPACE) return LightSwitch::Space;
    if (row.switchField == &DisplaySettings::STARLIGHT) return LightSwitch::Starlight;
    assert(row.switchField == &DisplaySettings::SUNLIGHT);
    return LightSwitch::Sunlight;
}

// A switch: the lighting chain's are refused silently while the time zone is
// unknown, before their value is read; a stored switch moves its check mark,
// except DESKTOP's, which follows the window's mode.
int32_t SetSwitch(const SettingRow &row, SetRequest &request) {
    DisplaySettings &s = displaySettings;
    const bool chained = row.special == SettingSpecial::LightingChain;
    if (chained && s.GMTOFFSET == NO_VALUE) return kSetNoTimeZone;
    SwitchField &field = s.*row.switchField;
    uint8_t value = 0;
    if (int32_t result = ReadSwitch(request, field, value); result != kSetDone) return result;
    if (chained) {
        StoreLighting(ChainLighting(CurrentLighting(), LightSwitchOf(row), value != 0));
        return kSetDone;
    }
    field = value;
    if (row.menuItem != 0 && row.special != SettingSpecial::DesktopMode)
        CheckMenuItem(row.menuItem, value != 0);
    if (row.special == SettingSpecial::DrawPriority) {
        // A refusal by the scheduler is traced there; the setting stands either way.
        SetDrawPriority(value ? DrawPriority::IdleTime : DrawPriority::Regular);
    } else if (row.special == SettingSpecial::DesktopMode) {
        WsPostMessage(value ? UM_DESKTOPON : UM_DESKTOPOFF, 0, 0);
    }
    return kSetDone;
}

// Stores a number through what keeps its menu in line: the view centre, the
// refresh interval, a menu group's check mark, or the field alone.
void StoreNumber(const SettingRow &row, int32_t value) {
    DisplaySettings &s = displaySettings;
    if (row.special == SettingSpecial::ViewCentre) {
        if (row.numberField == &DisplaySettings::VIEWLAT)
            SetViewCentre(value, s.VIEWLON);
        else
            SetViewCentre(s.VIEWLAT, value);
    } else if (row.special == SettingSpecial::Refresh) {
        SetRefresh(value, time(nullptr));
    } else if (row.grouped) {
        SetGroupValue(row.group, s.*row.numberField, value);
    } else {
        s.*row.numberField = value;
    }
}

int32_t SetNumber(const SettingRow &row, SetRequest &request) {
    const bool integer = row.kind == SettingKind::Integer;
    const char *message = row.special == SettingSpecial::Refresh
                              ? "'%s' is not a valid time for SET %s"
                              : "'%s' is not valid for SET %s";
    int32_t value = 0;
    int32_t result = ReadNumber(request, integer ? ParseInteger : ParseThousandths, row.low,
                                row.high, message, value);
    if (result == kSetDone) StoreNumber(row, value);
    return result;
}

int32_t SetDegrees(const SettingRow &row, SetRequest &request) {
    int32_t value = 0;
    if (int32_t result = ReadDegrees(request, row.low, value); result != kSetDone) return result;
    if (row.special == SettingSpecial::NoNegative && value < 0) {
        ReportResult("Degrees may not be negative in SET %s", request.item.c_str());
        return kSetBadValue;
    }
    StoreNumber(row, value);
    return kSetDone;
}

int32_t SetColour(const SettingRow &row, SetRequest &request) {
    std::string word;
    if (int32_t result = ReadWordValue(request, word); result != kSetDone) return result;
    int32_t colour = ParseColour(word, row.high);
    if (colour == NO_VALUE) {
        ReportResult("'%s' is not valid for SET %s", word.c_str(), request.item.c_str());
        return kSetBadValue;
    }
    StoreNumber(row, colour);
    return kSetDone;
}

// Reads a spacing and turns on the one switch of the row's grid lines for it
// (none for 0), moving their check marks.
int32_t SetGridSpacing(const SettingRow &row, SetRequest &request) {
    std::string word;
    if (int32_t result = ReadWordValue(request, word); result != kSetDone) return result;
    const int32_t degrees = ParseInteger(word);
    bool valid = degrees == 0;
    for (const SettingRow *choice : GridSpacingRows(row.grid))
        if (choice->spacing == degrees) valid = true;
    if (!valid) {
        ReportResult("'%s' is not valid for SET %s", word.c_str(), request.item.c_str());
        return kSetBadValue;
    }
    for (const SettingRow *choice : GridSpacingRows(row.grid)) {
        const bool on = choice->spacing == degrees;
        displaySettings.*choice->switchField = on ? 1 : 0;
        CheckMenuItem(choice->menuItem, on);
    }
    return kSetDone;
}

int32_t SetMarker(SetRequest &request) {
    std::string word;
    if (int32_t result = ReadWordValue(request, word); result != kSetDone) return result;
    if (SameWord(word, "OFF")) {
        displaySettings.MARKER = ' ';
    } else if (word.size() == 1 &&
               std::string_view("+.xX").find(word[0]) != std::string_view::npos) {
        displaySettings.MARKER = word[0];
    } else {
        // The missing closing quote is the message as users have always seen it.
        ReportResult("'%s is not valid for SET %s", word.c_str(), request.item.c_str());
        return kSetBadWord;
    }
    return kSetDone;
}

int32_t SetFont(SetRequest &request) {
    std::string word;
    if (int32_t result = ReadWordValue(request, word); result != kSetDone) return result;
    if (word.empty()) {
        displaySettings.FONT = 0;
        return kSetDone;
    }
    int32_t position = FindFont(word);
    if (position == 0) {
        ReportResult("Font '%s' not found for SET %s", word.c_str(), request.item.c_str());
        return kSetBadWord;
    }
    displaySettings.FONT = position;
    return kSetDone;
}

// The rest of the line, blanks and all, cut to 50 characters.
int32_t SetTitle(SetRequest &request) {
    std::string title = request.line.substr(0, kTitleLength);
    displaySettings.TITLE.Set(title);
    WsSetTitle(title.c_str());
    return kSetDone;
}

int32_t SetSpecial(const SettingRow &row, SetRequest &request) {
    switch (row.special) {
    case SettingSpecial::Marker:
        return SetMarker(request);
    case SettingSpecial::Font:
        return SetFont(request);
    case SettingSpecial::Title:
        return SetTitle(request);
    default:
        break;
    }
    assert(!"a settable special item without a routine");
    return kSetBadWord;
}

} // namespace

int32_t CommandSet(std::string &line) {
    std::string rest = line;
    SetRequest request{NextWord(rest), rest};
    UpperCaseWord(request.item);
    if (request.item.empty()) {
        ReportResult("No item given.  Try 'SET item value'");
        return kSetNoItem;
    }
    const SettingRow *row = FindSetting(request.item, kSettable);
    if (row == nullptr) {
        ReportResult("'%s' is an unknown item for SET\n", request.item.c_str());
        return kSetBadWord;
    }
    switch (row->kind) {
    case SettingKind::Switch:
        return SetSwitch(*row, request);
    case SettingKind::Integer:
    case SettingKind::Thousandths:
        return SetNumber(*row, request);
    case SettingKind::Degrees:
        return SetDegrees(*row, request);
    case SettingKind::Colour:
        return SetColour(*row, request);
    case SettingKind::GridSpacing:
        return SetGridSpacing(*row, request);
    case SettingKind::Special:
        return SetSpecial(*row, request);
    case SettingKind::Field:
        break;
    }
    assert(!"SET names no plain field");
    return kSetBadWord;
}
