// The value texts of the QUERY and EXTRACT items, from one fixed table that
// pairs each item name (and the "COLOUR" spelling of the colour items) with
// the routine that formats its value.
#include "commands/item_text.h"

#include <cstdint>
#include <iterator>

#include "commands/font_table.h"
#include "commands/graphics_list.h"
#include "commands/interpreter.h"
#include "commands/values.h"
#include "frame/display_settings.h"
#include "geometry/sun_position.h"

namespace {

constexpr const char *kUnknownText = "UNKNOWN";

// Decimal text of a number, or UNKNOWN for NO_VALUE.
std::string DecimalText(int32_t value) {
    return value == NO_VALUE ? kUnknownText : std::to_string(value);
}

// Thousandths as decimal text without trailing zeros, or UNKNOWN for NO_VALUE.
std::string ThousandthsText(int32_t value) {
    return value == NO_VALUE ? kUnknownText : FormatThousandths(value);
}

// The first name of a colour code. NO_VALUE (the grid and background colours
// before the main window assigns them) and any code that names no colour give
// UNKNOWN.
std::string ColourText(int32_t code) {
    const char *name = ColourName(code);
    return name != nullptr ? name : kUnknownText;
}

// GMTOFFSET + DAYOFFSET - USEROFFSET, wrapping like 32-bit arithmetic so that
// unknown offsets give a defined value (SUNPOS then reports no position).
int32_t TimeBasis() {
    const DisplaySettings &s = displaySettings;
    return static_cast<int32_t>(static_cast<uint32_t>(s.GMTOFFSET.load()) +
                                static_cast<uint32_t>(s.DAYOFFSET.load()) -
                                static_cast<uint32_t>(s.USEROFFSET.load()));
}

std::string SunLatitudeText() {
    int32_t latitude = NO_VALUE, longitude = NO_VALUE;
    SUNPOS(TimeBasis(), latitude, longitude);
    return ThousandthsText(latitude);
}

std::string SunLongitudeText() {
    int32_t latitude = NO_VALUE, longitude = NO_VALUE;
    SUNPOS(TimeBasis(), latitude, longitude);
    return ThousandthsText(longitude);
}

// The spacing of the parallels: the first spacing switch that is ON, else "0".
std::string GridLatText() {
    const DisplaySettings &s = displaySettings;
    if (s.gridLat10) return "10";
    if (s.gridLat15) return "15";
    if (s.gridLat30) return "30";
    if (s.gridLat90) return "90";
    return "0";
}

// The spacing of the meridians: the first spacing switch that is ON, else "0".
std::string GridLonText() {
    const DisplaySettings &s = displaySettings;
    if (s.gridLon10) return "10";
    if (s.gridLon15) return "15";
    if (s.gridLon30) return "30";
    return "0";
}

// The mark symbol as one character; a blank when marks get no symbol.
std::string MarkerText() {
    const char marker = displaySettings.MARKER;
    return marker == '\0' ? std::string() : std::string(1, marker);
}

// The name of the font new marks get, or the empty text when they get none.
std::string FontText() {
    const FontEntry *font = FontAt(displaySettings.FONT);
    return font != nullptr ? font->name : std::string();
}

using ItemFormatter = std::string (*)();

struct ItemEntry {
    const char *name;
    const char *otherName; // a second spelling, or nullptr
    ItemFormatter text;
};

#define SWITCH_ITEM(field)                                                                         \
    {                                                                                              \
#field, nullptr, [] { return std::string(OnOffText(displaySettings.field)); }              \
    }
#define DECIMAL_ITEM(field)                                                                        \
    {                                                                                              \
#field, nullptr, [] { return DecimalText(displaySettings.field); }                         \
    }
#define THOUSANDTHS_ITEM(field)                                                                    \
    {                                                                                              \
#field, nullptr, [] { return ThousandthsText(displaySettings.field); }                     \
    }
#define COLOUR_ITEM(field, otherName)                                                              \
    {                                                                                              \
#field, otherName, [] { return ColourText(displaySettings.field); }                        \
    }
#define TEXT_ITEM(field)                                                                           \
    {                                                                                              \
#field, nullptr, [] { return displaySettings.field.Get(); }                                \
    }

// In the order they are compared; the first match gives the text.
constexpr ItemEntry kItems[] = {
    SWITCH_ITEM(SUNLIGHT),
    SWITCH_ITEM(SPACE),
    SWITCH_ITEM(STARLIGHT),
    SWITCH_ITEM(SHADING),
    SWITCH_ITEM(GRIDPOLAR),
    SWITCH_ITEM(GRIDTROPIC),
    SWITCH_ITEM(DESKTOP),
    SWITCH_ITEM(MARKERS),
    SWITCH_ITEM(GRAPHICS),
    SWITCH_ITEM(LABELS),
    SWITCH_ITEM(CLOCKS),
    SWITCH_ITEM(CLOCKCIVIL),
    SWITCH_ITEM(CLOCKDAY),
    {"MARKS", nullptr, [] { return DecimalText(MARKS); }},
    {"CLOCKMARKS", nullptr, [] { return DecimalText(CLOCKMARKS); }},
    {"FONTS", nullptr, [] { return DecimalText(FontCount()); }},
    SWITCH_ITEM(ACTIVE),
    DECIMAL_ITEM(DIAMETER),
    TEXT_ITEM(SETNAME),
    {"VERSION", nullptr, [] { return std::string("2.18"); }},
    {"MARKER", nullptr, &MarkerText},
    DECIMAL_ITEM(REFRESH),
    TEXT_ITEM(TITLE),
    SWITCH_ITEM(DIAG),
    SWITCH_ITEM(DIAGMSG),
    SWITCH_ITEM(TEST),
    SWITCH_ITEM(ERRORBOX),
    SWITCH_ITEM(SHOWDRAW),
    SWITCH_ITEM(IDLEDRAW),
    SWITCH_ITEM(CROSSHAIR),
    THOUSANDTHS_ITEM(MARGIN),
    THOUSANDTHS_ITEM(TWILIGHT),
    COLOUR_ITEM(GRIDCOLOR, "GRIDCOLOUR"),
    COLOUR_ITEM(BACKCOLOR, "BACKCOLOUR"),
    COLOUR_ITEM(DRAWCOLOR, "DRAWCOLOUR"),
    COLOUR_ITEM(TRACKCOLOR, "TRACKCOLOUR"),
    COLOUR_ITEM(LANDCOLOR, "LANDCOLOUR"),
    COLOUR_ITEM(WATERCOLOR, "WATERCOLOUR"),
    {"SUNLAT", nullptr, &SunLatitudeText},
    {"SUNLON", nullptr, &SunLongitudeText},
    THOUSANDTHS_ITEM(VIEWLON),
    THOUSANDTHS_ITEM(VIEWLAT),
    {"GRIDLAT", nullptr, &GridLatText},
    {"GRIDLON", nullptr, &GridLonText},
    DECIMAL_ITEM(USEROFFSET),
    DECIMAL_ITEM(DAYOFFSET),
    DECIMAL_ITEM(GMTOFFSET),
    TEXT_ITEM(ZONEABBREV),
    {"FONT", nullptr, &FontText},
    {"VERSIONB", nullptr, [] { return std::string("32"); }},
};

#undef SWITCH_ITEM
#undef DECIMAL_ITEM
#undef THOUSANDTHS_ITEM
#undef COLOUR_ITEM
#undef TEXT_ITEM

static_assert(std::size(kItems) == kItemCount);

} // namespace

bool ItemValue(std::string_view item, std::string &value) {
    for (const ItemEntry &entry : kItems) {
        if (SameWord(item, entry.name) ||
            (entry.otherName != nullptr && SameWord(item, entry.otherName))) {
            value = entry.text();
            return true;
        }
    }
    return false;
}

bool ItemText(std::string_view item, std::string &value) {
    if (ItemValue(item, value)) return true;
    const std::string name(item);
    ReportResult("'%s' is an unknown item for QUERY", name.c_str());
    return false;
}
