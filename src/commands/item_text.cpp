// The value texts of the QUERY and EXTRACT items, from one fixed table that
// pairs each item name (and the "COLOUR" spelling of the colour items) with
// the routine that formats its value.
#include "commands/item_text.h"

#include <cassert>
#include <cstdint>
#include <iterator>

#include "commands/interpreter.h"
#include "geometry/sun_position.h"
#include "model/display_settings.h"
#include "model/font_table.h"
#include "model/graphics_list.h"
#include "model/values.h"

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

// The Sun's position now for the current zone settings, both NO_VALUE while
// no time zone is known. The offsets need no lock: the zone's offset enters
// both the local clock and the time basis, so the moment shown is universal
// time plus USEROFFSET whatever pair of offsets is read.
void CurrentSunPosition(int32_t &latitude, int32_t &longitude) {
    const DisplaySettings &s = displaySettings;
    SUNPOS(ZoneTimeOf(s.GMTOFFSET, s.DAYOFFSET, s.USEROFFSET), s.DIAG != 0, latitude, longitude);
}

std::string SunLatitudeText() {
    int32_t latitude = NO_VALUE, longitude = NO_VALUE;
    CurrentSunPosition(latitude, longitude);
    return ThousandthsText(latitude);
}

std::string SunLongitudeText() {
    int32_t latitude = NO_VALUE, longitude = NO_VALUE;
    CurrentSunPosition(latitude, longitude);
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

std::string SetNameText() {
    return displaySettings.SETNAME.Get();
}

std::string TitleText() {
    return displaySettings.TITLE.Get();
}

std::string ZoneAbbrevText() {
    return displaySettings.ZONEABBREV.Get();
}

std::string MarksText() {
    return DecimalText(MARKS);
}

std::string ClockMarksText() {
    return DecimalText(CLOCKMARKS);
}

std::string FontsText() {
    return DecimalText(FontCount());
}

std::string VersionText() {
    return "2.18";
}

std::string VersionBText() {
    return "32";
}

// How an item's value becomes text.
enum class ItemKind {
    Switch,      // ON or OFF
    Decimal,     // a plain number
    Thousandths, // thousandths without trailing zeros
    Colour,      // the colour's first name
    Computed,    // a routine of its own
};

using SwitchMember = SwitchField DisplaySettings::*;
using NumberMember = Int32Field DisplaySettings::*;
using ItemFormatter = std::string (*)();

struct ItemEntry {
    const char *name;
    const char *otherName = nullptr; // a second spelling, or nullptr
    ItemKind kind = ItemKind::Computed;
    SwitchMember switchField = nullptr; // for ItemKind::Switch
    NumberMember numberField = nullptr; // for Decimal, Thousandths and Colour
    ItemFormatter computed = nullptr;   // for ItemKind::Computed
};

constexpr ItemEntry SwitchItem(const char *name, SwitchMember field) {
    return {name, nullptr, ItemKind::Switch, field, nullptr, nullptr};
}
constexpr ItemEntry NumberItem(const char *name, ItemKind kind, NumberMember field,
                               const char *otherName = nullptr) {
    return {name, otherName, kind, nullptr, field, nullptr};
}
constexpr ItemEntry ComputedItem(const char *name, ItemFormatter computed) {
    return {name, nullptr, ItemKind::Computed, nullptr, nullptr, computed};
}

using DS = DisplaySettings;
constexpr ItemKind kDecimal = ItemKind::Decimal;
constexpr ItemKind kThousandths = ItemKind::Thousandths;
constexpr ItemKind kColour = ItemKind::Colour;

// In the order they are compared; the first match gives the text.
constexpr ItemEntry kItems[] = {
    SwitchItem("SUNLIGHT", &DS::SUNLIGHT),
    SwitchItem("SPACE", &DS::SPACE),
    SwitchItem("STARLIGHT", &DS::STARLIGHT),
    SwitchItem("SHADING", &DS::SHADING),
    SwitchItem("GRIDPOLAR", &DS::GRIDPOLAR),
    SwitchItem("GRIDTROPIC", &DS::GRIDTROPIC),
    SwitchItem("DESKTOP", &DS::DESKTOP),
    SwitchItem("MARKERS", &DS::MARKERS),
    SwitchItem("GRAPHICS", &DS::GRAPHICS),
    SwitchItem("LABELS", &DS::LABELS),
    SwitchItem("CLOCKS", &DS::CLOCKS),
    SwitchItem("CLOCKCIVIL", &DS::CLOCKCIVIL),
    SwitchItem("CLOCKDAY", &DS::CLOCKDAY),
    ComputedItem("MARKS", &MarksText),
    ComputedItem("CLOCKMARKS", &ClockMarksText),
    ComputedItem("FONTS", &FontsText),
    SwitchItem("ACTIVE", &DS::ACTIVE),
    NumberItem("DIAMETER", kDecimal, &DS::DIAMETER),
    ComputedItem("SETNAME", &SetNameText),
    ComputedItem("VERSION", &VersionText),
    ComputedItem("MARKER", &MarkerText),
    NumberItem("REFRESH", kDecimal, &DS::REFRESH),
    ComputedItem("TITLE", &TitleText),
    SwitchItem("DIAG", &DS::DIAG),
    SwitchItem("DIAGMSG", &DS::DIAGMSG),
    SwitchItem("TEST", &DS::TEST),
    SwitchItem("ERRORBOX", &DS::ERRORBOX),
    SwitchItem("SHOWDRAW", &DS::SHOWDRAW),
    SwitchItem("IDLEDRAW", &DS::IDLEDRAW),
    SwitchItem("CROSSHAIR", &DS::CROSSHAIR),
    NumberItem("MARGIN", kThousandths, &DS::MARGIN),
    NumberItem("TWILIGHT", kThousandths, &DS::TWILIGHT),
    NumberItem("GRIDCOLOR", kColour, &DS::GRIDCOLOR, "GRIDCOLOUR"),
    NumberItem("BACKCOLOR", kColour, &DS::BACKCOLOR, "BACKCOLOUR"),
    NumberItem("DRAWCOLOR", kColour, &DS::DRAWCOLOR, "DRAWCOLOUR"),
    NumberItem("TRACKCOLOR", kColour, &DS::TRACKCOLOR, "TRACKCOLOUR"),
    NumberItem("LANDCOLOR", kColour, &DS::LANDCOLOR, "LANDCOLOUR"),
    NumberItem("WATERCOLOR", kColour, &DS::WATERCOLOR, "WATERCOLOUR"),
    ComputedItem("SUNLAT", &SunLatitudeText),
    ComputedItem("SUNLON", &SunLongitudeText),
    NumberItem("VIEWLON", kThousandths, &DS::VIEWLON),
    NumberItem("VIEWLAT", kThousandths, &DS::VIEWLAT),
    ComputedItem("GRIDLAT", &GridLatText),
    ComputedItem("GRIDLON", &GridLonText),
    NumberItem("USEROFFSET", kDecimal, &DS::USEROFFSET),
    NumberItem("DAYOFFSET", kDecimal, &DS::DAYOFFSET),
    NumberItem("GMTOFFSET", kDecimal, &DS::GMTOFFSET),
    ComputedItem("ZONEABBREV", &ZoneAbbrevText),
    ComputedItem("FONT", &FontText),
    ComputedItem("VERSIONB", &VersionBText),
};

static_assert(std::size(kItems) == kItemCount);

// The value text of one table entry.
std::string EntryText(const ItemEntry &entry) {
    const DisplaySettings &s = displaySettings;
    switch (entry.kind) {
    case ItemKind::Switch:
        return OnOffText(s.*entry.switchField);
    case ItemKind::Decimal:
        return DecimalText(s.*entry.numberField);
    case ItemKind::Thousandths:
        return ThousandthsText(s.*entry.numberField);
    case ItemKind::Colour:
        return ColourText(s.*entry.numberField);
    case ItemKind::Computed:
        break;
    }
    assert(entry.computed != nullptr);
    return entry.computed();
}

} // namespace

bool ItemValue(std::string_view item, std::string &value) {
    for (const ItemEntry &entry : kItems) {
        if (SameWord(item, entry.name) ||
            (entry.otherName != nullptr && SameWord(item, entry.otherName))) {
            value = EntryText(entry);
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
