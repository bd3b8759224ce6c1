// SET: changes one setting of the display settings record, "SET item value".
//
// Each item reads its value in one of a few ways (a switch word, an integer,
// thousandths, degrees, a colour name, a word, or the rest of the line),
// checks it, stores it, and brings along what depends on it: the lighting
// switches' chain (STARLIGHT implies SPACE implies SUNLIGHT), the menu check
// marks, the view centre, the drawing thread's priority, desktop mode and the
// window title. Only the view items request a redraw; other callers redraw
// when they want the change shown.
//
// Every refusal is reported through ReportResult and leaves the settings as
// they were. Runs on whichever thread runs the interpreter.
#include <cassert>
#include <ctime>
#include <string>
#include <string_view>

#include "commands/command_handlers.h"
#include "model/font_table.h"
#include "commands/interpreter.h"
#include "model/values.h"
#include "model/display_settings.h"
#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "runtime/messages.h"
#include "menus/refresh_interval.h"
#include "runtime/threads.h"
#include "platform/window_system.h"

namespace {

// Result codes of SET.
constexpr int32_t kSetDone = 0;
constexpr int32_t kSetBadWord = 1;     // unknown item, bad MARKER, unknown font
constexpr int32_t kSetNoItem = 2;      // nothing after SET
constexpr int32_t kSetBadValue = 3;    // the value is not valid for the item
constexpr int32_t kSetJunk = 4;        // other words follow the value
constexpr int32_t kSetNoTimeZone = -1; // lighting switch before the time zone is known

constexpr int32_t kMarginLimit = 50000;        // thousandths of a percent, exclusive
constexpr int32_t kUserOffsetLimit = 31622400; // seconds: 366 days either way
constexpr int32_t kTwilightLimit = 18000;      // millidegrees
constexpr int32_t kRefreshLimit = 86400;       // seconds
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

// Stores a switch and keeps its menu item's check mark (if any) in line.
void StoreSwitch(SwitchField &field, uint8_t value, int32_t menuId) {
    field = value;
    if (menuId != 0) CheckMenuItem(menuId, value != 0);
}

// One row of the item table: the item's name, its handler, and for the plain
// switches the field and the menu item that shows it (0: none).
struct SetItemRow;
using SetHandler = int32_t (*)(const SetItemRow &row, SetRequest &request);
struct SetItemRow {
    const char *name;
    SetHandler handler;
    SwitchField DisplaySettings::*field = nullptr;
    int32_t menuId = 0;
};

int32_t SetPlainSwitch(const SetItemRow &row, SetRequest &request) {
    assert(row.field != nullptr);
    SwitchField &field = displaySettings.*row.field;
    uint8_t value = 0;
    if (int32_t result = ReadSwitch(request, field, value); result != kSetDone) return result;
    StoreSwitch(field, value, row.menuId);
    return kSetDone;
}

int32_t SetMarker(const SetItemRow &, SetRequest &request) {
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

int32_t SetMargin(const SetItemRow &, SetRequest &request) {
    int32_t value = 0;
    int32_t result = ReadNumber(request, ParseThousandths, 0, kMarginLimit - 1,
                                "'%s' is not valid for SET %s", value);
    if (result == kSetDone) displaySettings.MARGIN = value;
    return result;
}

int32_t SetUserOffset(const SetItemRow &, SetRequest &request) {
    int32_t value = 0;
    int32_t result = ReadNumber(request, ParseInteger, -kUserOffsetLimit, kUserOffsetLimit,
                                "'%s' is not valid for SET %s", value);
    if (result == kSetDone) displaySettings.USEROFFSET = value;
    return result;
}

int32_t SetViewLat(const SetItemRow &, SetRequest &request) {
    int32_t latitude = 0;
    if (int32_t result = ReadDegrees(request, kLatitudeMode, latitude); result != kSetDone)
        return result;
    SetViewCentre(latitude, displaySettings.VIEWLON);
    return kSetDone;
}

int32_t SetViewLon(const SetItemRow &, SetRequest &request) {
    int32_t longitude = 0;
    if (int32_t result = ReadDegrees(request, kLongitudeMode, longitude); result != kSetDone)
        return result;
    SetViewCentre(displaySettings.VIEWLAT, longitude);
    return kSetDone;
}

int32_t SetTwilightItem(const SetItemRow &, SetRequest &request) {
    int32_t depth = 0;
    if (int32_t result = ReadDegrees(request, kTwilightLimit, depth); result != kSetDone)
        return result;
    if (depth < 0) {
        ReportResult("Degrees may not be negative in SET %s", request.item.c_str());
        return kSetBadValue;
    }
    SetTwilight(depth);
    return kSetDone;
}

// The lighting switches: refused silently while the time zone is unknown,
// before their value is read.
bool TimeZoneUnknown() {
    return displaySettings.GMTOFFSET == NO_VALUE;
}

int32_t SetSunlight(const SetItemRow &, SetRequest &request) {
    if (TimeZoneUnknown()) return kSetNoTimeZone;
    DisplaySettings &s = displaySettings;
    uint8_t value = 0;
    if (int32_t result = ReadSwitch(request, s.SUNLIGHT, value); result != kSetDone) return result;
    StoreSwitch(s.SUNLIGHT, value, kSunlightItem);
    if (value == 0) {
        StoreSwitch(s.SPACE, 0, kSpaceItem);
        StoreSwitch(s.STARLIGHT, 0, kStarlightItem);
    }
    return kSetDone;
}

int32_t SetSpace(const SetItemRow &, SetRequest &request) {
    if (TimeZoneUnknown()) return kSetNoTimeZone;
    DisplaySettings &s = displaySettings;
    uint8_t value = 0;
    if (int32_t result = ReadSwitch(request, s.SPACE, value); result != kSetDone) return result;
    StoreSwitch(s.SPACE, value, kSpaceItem);
    if (value != 0)
        StoreSwitch(s.SUNLIGHT, 1, kSunlightItem);
    else
        StoreSwitch(s.STARLIGHT, 0, kStarlightItem);
    return kSetDone;
}

int32_t SetStarlight(const SetItemRow &, SetRequest &request) {
    if (TimeZoneUnknown()) return kSetNoTimeZone;
    DisplaySettings &s = displaySettings;
    uint8_t value = 0;
    if (int32_t result = ReadSwitch(request, s.STARLIGHT, value); result != kSetDone) return result;
    StoreSwitch(s.STARLIGHT, value, kStarlightItem);
    if (value != 0) {
        StoreSwitch(s.SUNLIGHT, 1, kSunlightItem);
        StoreSwitch(s.SPACE, 1, kSpaceItem);
    }
    return kSetDone;
}

int32_t SetIdleDraw(const SetItemRow &row, SetRequest &request) {
    if (int32_t result = SetPlainSwitch(row, request); result != kSetDone) return result;
    // A refusal by the scheduler is traced there; the setting stands either way.
    SetDrawPriority(displaySettings.IDLEDRAW ? DrawPriority::IdleTime : DrawPriority::Regular);
    return kSetDone;
}

int32_t SetDesktop(const SetItemRow &row, SetRequest &request) {
    if (int32_t result = SetPlainSwitch(row, request); result != kSetDone) return result;
    WsPostMessage(displaySettings.DESKTOP ? UM_DESKTOPON : UM_DESKTOPOFF, 0, 0);
    return kSetDone;
}

// A grid spacing: the switches of the choices, the menu items showing them,
// and the spacing in degrees each stands for.
struct GridChoice {
    int32_t degrees;
    SwitchField DisplaySettings::*field;
    int32_t menuId;
};
constexpr GridChoice kMeridianChoices[] = {
    {10, &DisplaySettings::gridLon10, kGridLon10Item},
    {15, &DisplaySettings::gridLon15, kGridLon10Item + 1},
    {30, &DisplaySettings::gridLon30, kGridLon10Item + 2},
};
constexpr GridChoice kParallelChoices[] = {
    {10, &DisplaySettings::gridLat10, kGridLat10Item},
    {15, &DisplaySettings::gridLat15, kGridLat10Item + 1},
    {30, &DisplaySettings::gridLat30, kGridLat10Item + 2},
    {90, &DisplaySettings::gridLat90, kGridLat10Item + 3},
};

// Reads a spacing and turns on the one choice for it (none for 0).
template <std::size_t N>
int32_t SetGridSpacing(SetRequest &request, const GridChoice (&choices)[N]) {
    std::string word;
    if (int32_t result = ReadWordValue(request, word); result != kSetDone) return result;
    int32_t degrees = ParseInteger(word);
    bool valid = degrees == 0;
    for (const GridChoice &choice : choices)
        if (choice.degrees == degrees) valid = true;
    if (!valid) {
        ReportResult("'%s' is not valid for SET %s", word.c_str(), request.item.c_str());
        return kSetBadValue;
    }
    for (const GridChoice &choice : choices)
        StoreSwitch(displaySettings.*choice.field, choice.degrees == degrees ? 1 : 0,
                    choice.menuId);
    return kSetDone;
}

int32_t SetGridLon(const SetItemRow &, SetRequest &request) {
    return SetGridSpacing(request, kMeridianChoices);
}

int32_t SetGridLat(const SetItemRow &, SetRequest &request) {
    return SetGridSpacing(request, kParallelChoices);
}

// The colour items, told apart by their first letter: G grid, B background,
// L land, W water, T track, D draw.
int32_t SetColourItem(const SetItemRow &, SetRequest &request) {
    char kind = request.item[0];
    int32_t limit = kColourLimitNoPaleGray;
    if (kind == 'B') limit = kColourLimitAll;
    if (kind == 'L' || kind == 'W') limit = kColourLimitLandWater;
    std::string word;
    if (int32_t result = ReadWordValue(request, word); result != kSetDone) return result;
    int32_t colour = ParseColour(word, limit);
    if (colour == NO_VALUE) {
        ReportResult("'%s' is not valid for SET %s", word.c_str(), request.item.c_str());
        return kSetBadValue;
    }
    switch (kind) {
    case 'G':
        SetGridColour(colour);
        break;
    case 'B':
        SetBackColour(colour);
        break;
    case 'L':
        SetLandColour(colour);
        break;
    case 'W':
        SetWaterColour(colour);
        break;
    case 'T':
        displaySettings.TRACKCOLOR = colour;
        break;
    default:
        assert(kind == 'D');
        displaySettings.DRAWCOLOR = colour;
        break;
    }
    return kSetDone;
}

int32_t SetRefreshItem(const SetItemRow &, SetRequest &request) {
    int32_t seconds = 0;
    int32_t result = ReadNumber(request, ParseInteger, 0, kRefreshLimit,
                                "'%s' is not a valid time for SET %s", seconds);
    if (result == kSetDone) SetRefresh(seconds, time(nullptr));
    return result;
}

int32_t SetFont(const SetItemRow &, SetRequest &request) {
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
int32_t SetTitle(const SetItemRow &, SetRequest &request) {
    std::string title = request.line.substr(0, kTitleLength);
    displaySettings.TITLE.Set(title);
    WsSetTitle(title.c_str());
    return kSetDone;
}

// The items in the order in which they are tried.
const SetItemRow kSetItems[] = {
    {"MARKERS", SetPlainSwitch, &DisplaySettings::MARKERS},
    {"GRAPHICS", SetPlainSwitch, &DisplaySettings::GRAPHICS},
    {"CLOCKS", SetPlainSwitch, &DisplaySettings::CLOCKS},
    {"CLOCKCIVIL", SetPlainSwitch, &DisplaySettings::CLOCKCIVIL},
    {"CLOCKDAY", SetPlainSwitch, &DisplaySettings::CLOCKDAY},
    {"LABELS", SetPlainSwitch, &DisplaySettings::LABELS},
    {"DIAG", SetPlainSwitch, &DisplaySettings::DIAG},
    {"DIAGMSG", SetPlainSwitch, &DisplaySettings::DIAGMSG},
    {"ERRORBOX", SetPlainSwitch, &DisplaySettings::ERRORBOX},
    {"SHOWDRAW", SetPlainSwitch, &DisplaySettings::SHOWDRAW},
    {"MARKER", SetMarker},
    {"MARGIN", SetMargin},
    {"USEROFFSET", SetUserOffset},
    {"VIEWLAT", SetViewLat},
    {"VIEWLON", SetViewLon},
    {"TWILIGHT", SetTwilightItem},
    {"SUNLIGHT", SetSunlight},
    {"SPACE", SetSpace},
    {"STARLIGHT", SetStarlight},
    {"CROSSHAIR", SetPlainSwitch, &DisplaySettings::CROSSHAIR, kCrossHairItem},
    {"IDLEDRAW", SetIdleDraw, &DisplaySettings::IDLEDRAW, kLowPriorityItem},
    {"DESKTOP", SetDesktop, &DisplaySettings::DESKTOP},
    {"GRIDPOLAR", SetPlainSwitch, &DisplaySettings::GRIDPOLAR, kGridPolarItem},
    {"GRIDTROPIC", SetPlainSwitch, &DisplaySettings::GRIDTROPIC, kGridTropicItem},
    {"GRIDLON", SetGridLon},
    {"GRIDLAT", SetGridLat},
    {"GRIDCOLOR", SetColourItem},
    {"GRIDCOLOUR", SetColourItem},
    {"BACKCOLOR", SetColourItem},
    {"BACKCOLOUR", SetColourItem},
    {"LANDCOLOR", SetColourItem},
    {"LANDCOLOUR", SetColourItem},
    {"WATERCOLOR", SetColourItem},
    {"WATERCOLOUR", SetColourItem},
    {"DRAWCOLOR", SetColourItem},
    {"DRAWCOLOUR", SetColourItem},
    {"TRACKCOLOR", SetColourItem},
    {"TRACKCOLOUR", SetColourItem},
    {"SHADING", SetPlainSwitch, &DisplaySettings::SHADING, kShadingItem},
    {"REFRESH", SetRefreshItem},
    {"FONT", SetFont},
    {"TITLE", SetTitle},
    {"TEST", SetPlainSwitch, &DisplaySettings::TEST},
};

// Upper case of the letters a to z only, as the command language folds case.
void ToUpperInPlace(std::string &word) {
    for (char &c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

} // namespace

int32_t CommandSet(std::string &line) {
    std::string rest = line;
    SetRequest request{NextWord(rest), rest};
    ToUpperInPlace(request.item);
    if (request.item.empty()) {
        ReportResult("No item given.  Try 'SET item value'");
        return kSetNoItem;
    }
    for (const SetItemRow &row : kSetItems)
        if (SameWord(request.item, row.name)) return row.handler(row, request);
    ReportResult("'%s' is an unknown item for SET\n", request.item.c_str());
    return kSetBadWord;
}
