// The table of the settings and the routines driven by it (see
// settings_table.h).
#include "settings/settings_table.h"

#include <cassert>
#include <ctime>
#include <vector>

#include "geometry/sun_position.h"
#include "menus/menu_items.h"
#include "menus/refresh_interval.h"
#include "model/font_table.h"
#include "model/graphics_list.h"
#include "model/values.h"
#include "platform/sync.h"
#include "platform/version.h"

namespace {

using DS = DisplaySettings;
using K = SettingKind;
using S = SettingSpecial;
// Rows that both SET and QUERY name; FindSetting accepts a row when its access shares any bit with
// the access asked for.
constexpr uint8_t kBoth = kSettable | kQueryable;

// Used as MARGIN's high of kMarginLimit - 1, so the largest value SET accepts is 49999
// thousandths.
constexpr int32_t kMarginLimit = 50000;        // thousandths of a percent, exclusive
// USEROFFSET's SET range is [-31622400, 31622400] seconds, with both ends accepted.
constexpr int32_t kUserOffsetLimit = 31622400; // seconds: 366 days either way
// For a Degrees row `low` is the mode handed to ParseDegrees, so TWILIGHT passes this value there
// rather than as a lower bound; its settings-string word is checked against stringLimit 90000
// instead.
constexpr int32_t kTwilightLimit = 18000;      // millidegrees, as SET takes it
// REFRESH accepts [0, 86400]. Zero is stored as given and only SyncMenuChecks' menu side turns it
// into 1.
constexpr int32_t kRefreshLimit = 86400;       // seconds

// The rows. Switches with menu items come first in the order of the check
// marks' synchronisation, the numbers with menu groups next in theirs, then
// the grid lines; the rest follow in no particular order.
constexpr SettingRow kRows[] = {
    // The lighting chain and the other switches of the menus.
    {.name = "SUNLIGHT",
     .kind = K::Switch,
     .access = kBoth,
     .switchField = &DS::SUNLIGHT,
     .menuItem = kSunlightItem,
     .word = 6,
     .digit = 1,
     .special = S::LightingChain},
    {.name = "SPACE",
     .kind = K::Switch,
     .access = kBoth,
     .switchField = &DS::SPACE,
     .menuItem = kSpaceItem,
     .word = 6,
     .digit = 3,
     .special = S::LightingChain},
    {.name = "STARLIGHT",
     .kind = K::Switch,
     .access = kBoth,
     .switchField = &DS::STARLIGHT,
     .menuItem = kStarlightItem,
     .word = 6,
     .digit = 4,
     .special = S::LightingChain},
    {.name = "SHADING",
     .kind = K::Switch,
     .access = kBoth,
     .switchField = &DS::SHADING,
     .menuItem = kShadingItem,
     .word = 6,
     .digit = 2},
    {.name = "mouseButton2",
     .switchField = &DS::mouseButton2,
     .menuItem = kMouseButton2Item,
     .word = 4,
     .digit = 1},
    {.name = "showCalculator", .switchField = &DS::showCalculator, .menuItem = kShowCalculatorItem},
    {.name = "DESKTOP",
     .kind = K::Switch,
     .access = kBoth,
     .switchField = &DS::DESKTOP,
     .menuItem = kMakeDesktopItem,
     .word = 4,
     .digit = 2,
     .special = S::DesktopMode},
    {.name = "IDLEDRAW",
     .kind = K::Switch,
     .access = kBoth,
     .switchField = &DS::IDLEDRAW,
     .menuItem = kLowPriorityItem,
     .word = 4,
     .digit = 3,
     .special = S::DrawPriority},
    {.name = "CROSSHAIR",
     .kind = K::Switch,
     .access = kBoth,
     .switchField = &DS::CROSSHAIR,
     .menuItem = kCrossHairItem,
     .word = 4,
     .digit = 4},
    {.name = "useMenuBar",
     .switchField = &DS::useMenuBar,
     .menuItem = kUseMenuBarItem,
     .word = 4,
     .digit = 5},

    // Numbers whose menu group's check mark follows them.
    {.name = "TWILIGHT",
     .kind = K::Degrees,
     .access = kBoth,
     .numberField = &DS::TWILIGHT,
     .low = kTwilightLimit,
     .grouped = true,
     .group = MenuGroup::Twilight,
     .word = 10,
     .stringLimit = 90000,
     .special = S::NoNegative},
    {.name = "BACKCOLOR",
     .alias = "BACKCOLOUR",
     .kind = K::Colour,
     .access = kBoth,
     .numberField = &DS::BACKCOLOR,
     .high = kColourLimitAll,
     .grouped = true,
     .group = MenuGroup::BackColour,
     .word = 8},
    {.name = "GRIDCOLOR",
     .alias = "GRIDCOLOUR",
     .kind = K::Colour,
     .access = kBoth,
     .numberField = &DS::GRIDCOLOR,
     .high = kColourLimitNoPaleGray,
     .grouped = true,
     .group = MenuGroup::GridColour,
     .word = 9},
    {.name = "LANDCOLOR",
     .alias = "LANDCOLOUR",
     .kind = K::Colour,
     .access = kBoth,
     .numberField = &DS::LANDCOLOR,
     .high = kColourLimitLandWater,
     .grouped = true,
     .group = MenuGroup::LandColour,
     .word = 11},
    {.name = "WATERCOLOR",
     .alias = "WATERCOLOUR",
     .kind = K::Colour,
     .access = kBoth,
     .numberField = &DS::WATERCOLOR,
     .high = kColourLimitLandWater,
     .grouped = true,
     .group = MenuGroup::WaterColour,
     .word = 12},

    // The grid lines: spacing switches, then the circles.
    {.name = "gridLon10",
     .switchField = &DS::gridLon10,
     .menuItem = kGridLon10Item,
     .grid = GridLines::Meridians,
     .spacing = 10,
     .word = 5,
     .digit = 4},
    {.name = "gridLon15",
     .switchField = &DS::gridLon15,
     .menuItem = kGridLon10Item + 1,
     .grid = GridLines::Meridians,
     .spacing = 15,
     .word = 5,
     .digit = 5},
    {.name = "gridLon30",
     .switchField = &DS::gridLon30,
     .menuItem = kGridLon10Item + 2,
     .grid = GridLines::Meridians,
     .spacing = 30,
     .word = 5,
     .digit = 6},
    {.name = "gridLat10",
     .switchField = &DS::gridLat10,
     .menuItem = kGridLat10Item,
     .grid = GridLines::Parallels,
     .spacing = 10,
     .word = 5,
     .digit = 1},
    {.name = "gridLat15",
     .switchField = &DS::gridLat15,
     .menuItem = kGridLat10Item + 1,
     .grid = GridLines::Parallels,
     .spacing = 15,
     .word = 5,
     .digit = 2},
    {.name = "gridLat30",
     .switchField = &DS::gridLat30,
     .menuItem = kGridLat10Item + 2,
     .grid = GridLines::Parallels,
     .spacing = 30,
     .word = 5,
     .digit = 3},
    {.name = "gridLat90",
     .switchField = &DS::gridLat90,
     .menuItem = kGridLat10Item + 3,
     .grid = GridLines::Parallels,
     .spacing = 90,
     .word = 5,
     .digit = 9},
    {.name = "GRIDPOLAR",
     .kind = K::Switch,
     .access = kBoth,
     .switchField = &DS::GRIDPOLAR,
     .menuItem = kGridPolarItem,
     .grid = GridLines::Circles,
     .word = 5,
     .digit = 7},
    {.name = "GRIDTROPIC",
     .kind = K::Switch,
     .access = kBoth,
     .switchField = &DS::GRIDTROPIC,
     .menuItem = kGridTropicItem,
     .grid = GridLines::Circles,
     .word = 5,
     .digit = 8},
    {.name = "GRIDLON", .kind = K::GridSpacing, .access = kBoth, .grid = GridLines::Meridians},
    {.name = "GRIDLAT", .kind = K::GridSpacing, .access = kBoth, .grid = GridLines::Parallels},

    // The view.
    {.name = "VIEWLAT",
     .kind = K::Degrees,
     .access = kBoth,
     .numberField = &DS::VIEWLAT,
     .low = kLatitudeMode,
     .word = 1,
     .stringLimit = 90000,
     .special = S::ViewCentre},
    {.name = "VIEWLON",
     .kind = K::Degrees,
     .access = kBoth,
     .numberField = &DS::VIEWLON,
     .low = kLongitudeMode,
     .word = 2,
     .stringLimit = 180000,
     .special = S::ViewCentre},
    {.name = "MARGIN",
     .kind = K::Thousandths,
     .access = kBoth,
     .numberField = &DS::MARGIN,
     .low = 0,
     .high = kMarginLimit - 1},
    {.name = "DIAMETER", .kind = K::Integer, .access = kQueryable, .numberField = &DS::DIAMETER},
    {.name = "clientWidth", .numberField = &DS::clientWidth},
    {.name = "clientHeight", .numberField = &DS::clientHeight},

    // Time.
    {.name = "REFRESH",
     .kind = K::Integer,
     .access = kBoth,
     .numberField = &DS::REFRESH,
     .low = 0,
     .high = kRefreshLimit,
     .word = 7,
     .special = S::Refresh},
    {.name = "USEROFFSET",
     .kind = K::Integer,
     .access = kBoth,
     .numberField = &DS::USEROFFSET,
     .low = -kUserOffsetLimit,
     .high = kUserOffsetLimit},
    {.name = "GMTOFFSET", .kind = K::Integer, .access = kQueryable, .numberField = &DS::GMTOFFSET},
    {.name = "DAYOFFSET", .kind = K::Integer, .access = kQueryable, .numberField = &DS::DAYOFFSET},
    {.name = "ZONEABBREV", .kind = K::Special, .access = kQueryable, .special = S::ZoneAbbrev},
    {.name = "SUNLAT", .kind = K::Special, .access = kQueryable, .special = S::SunLatitude},
    {.name = "SUNLON", .kind = K::Special, .access = kQueryable, .special = S::SunLongitude},

    // Colours of new graphics.
    {.name = "DRAWCOLOR",
     .alias = "DRAWCOLOUR",
     .kind = K::Colour,
     .access = kBoth,
     .numberField = &DS::DRAWCOLOR,
     .high = kColourLimitNoPaleGray},
    {.name = "TRACKCOLOR",
     .alias = "TRACKCOLOUR",
     .kind = K::Colour,
     .access = kBoth,
     .numberField = &DS::TRACKCOLOR,
     .high = kColourLimitNoPaleGray},

    // User graphics.
    {.name = "GRAPHICS", .kind = K::Switch, .access = kBoth, .switchField = &DS::GRAPHICS},
    {.name = "MARKERS", .kind = K::Switch, .access = kBoth, .switchField = &DS::MARKERS},
    {.name = "LABELS", .kind = K::Switch, .access = kBoth, .switchField = &DS::LABELS},
    {.name = "CLOCKS", .kind = K::Switch, .access = kBoth, .switchField = &DS::CLOCKS},
    {.name = "CLOCKCIVIL", .kind = K::Switch, .access = kBoth, .switchField = &DS::CLOCKCIVIL},
    {.name = "CLOCKDAY", .kind = K::Switch, .access = kBoth, .switchField = &DS::CLOCKDAY},
    {.name = "MARKER", .kind = K::Special, .access = kBoth, .special = S::Marker},
    {.name = "FONT",
     .kind = K::Special,
     .access = kBoth,
     .numberField = &DS::FONT,
     .special = S::Font},
    {.name = "MARKS", .kind = K::Special, .access = kQueryable, .special = S::Marks},
    {.name = "CLOCKMARKS", .kind = K::Special, .access = kQueryable, .special = S::ClockMarks},
    {.name = "FONTS", .kind = K::Special, .access = kQueryable, .special = S::Fonts},

    // Window, behaviour and diagnostics.
    {.name = "TITLE", .kind = K::Special, .access = kBoth, .special = S::Title},
    {.name = "SHOWDRAW", .kind = K::Switch, .access = kBoth, .switchField = &DS::SHOWDRAW},
    {.name = "ERRORBOX", .kind = K::Switch, .access = kBoth, .switchField = &DS::ERRORBOX},
    {.name = "ACTIVE", .kind = K::Switch, .access = kQueryable, .switchField = &DS::ACTIVE},
    {.name = "SETNAME", .kind = K::Special, .access = kQueryable, .special = S::SetName},
    {.name = "VERSION", .kind = K::Special, .access = kQueryable, .special = S::Version},
    {.name = "VERSIONB", .kind = K::Special, .access = kQueryable, .special = S::VersionB},
    {.name = "DIAG", .kind = K::Switch, .access = kBoth, .switchField = &DS::DIAG},
    {.name = "DIAGMSG", .kind = K::Switch, .access = kBoth, .switchField = &DS::DIAGMSG},
    {.name = "TEST", .kind = K::Switch, .access = kBoth, .switchField = &DS::TEST},
};

// The spacing switches of each grid, in order of spacing (filled once).
struct GridRowLists {
    // Pointers into kRows, which has static storage, so they stay valid for the life of the
    // program.
    std::vector<const SettingRow *> meridians, parallels;
    // Walks kRows in table order; the table lists each grid's switches by rising spacing, so each
    // list comes out as 10, 15, 30 (and 90 for parallels).
    GridRowLists() {
        for (const SettingRow &row : kRows) {
            // The switchField test keeps out GRIDLON and GRIDLAT, which carry a grid but no field;
            // Circles rows fail the grid test.
            if (row.grid == GridLines::Meridians && row.switchField != nullptr)
                meridians.push_back(&row);
            if (row.grid == GridLines::Parallels && row.switchField != nullptr)
                parallels.push_back(&row);
        }
    }
};

// Built on the first call, from any thread, by a function-local static, whose initialisation C++
// runs exactly once.
const GridRowLists &GridRows() {
    static const GridRowLists lists;
    return lists;
}

// Shown for NO_VALUE and for colour codes that have no name.
constexpr const char *kUnknownText = "UNKNOWN";

std::string DecimalText(int32_t value) {
    // For example 30 gives "30" and NO_VALUE gives "UNKNOWN".
    return value == NO_VALUE ? kUnknownText : std::to_string(value);
}

std::string ThousandthsText(int32_t value) {
    // Same NO_VALUE test as DecimalText, with other values in FormatThousandths' form.
    return value == NO_VALUE ? kUnknownText : FormatThousandths(value);
}

// The first name of a colour code; NO_VALUE (a colour not yet assigned) and
// any code that names no colour give UNKNOWN.
std::string ColourText(int32_t code) {
    const char *name = ColourName(code);
    // A null name from ColourName becomes UNKNOWN rather than an empty or invalid string.
    return name != nullptr ? name : kUnknownText;
}

// The Sun's position now for the current zone settings, both NO_VALUE while
// no time zone is known. The offsets need no lock: the zone's offset enters
// both the local clock and the time basis, so the moment shown is universal
// time plus USEROFFSET whatever pair of offsets is read.
void SunNow(int32_t &latitude, int32_t &longitude) {
    const DisplaySettings &s = displaySettings;
    // Preset so both outputs hold NO_VALUE wherever SUNPOS leaves them unwritten.
    latitude = longitude = NO_VALUE;
    // The moment passed in is built from GMTOFFSET, DAYOFFSET and USEROFFSET, each read once here
    // without the critical section.
    SUNPOS(ZoneTimeOf(s.GMTOFFSET, s.DAYOFFSET, s.USEROFFSET), s.DIAG != 0, latitude, longitude);
}

// Reads displaySettings and the counters without a lock; each case reads its own value once.
std::string SpecialText(SettingSpecial special) {
    const DisplaySettings &s = displaySettings;
    int32_t latitude = NO_VALUE, longitude = NO_VALUE;
    switch (special) {
    case S::Marker: {
        const char marker = s.MARKER;
        // A NUL marker means no marker, so the text is empty rather than a one-character string
        // holding NUL.
        return marker == '\0' ? std::string() : std::string(1, marker);
    }
    case S::Font: {
        // A FONT index with no table entry gives an empty text.
        const FontEntry *font = FontAt(s.FONT);
        return font != nullptr ? font->name : std::string();
    }
    case S::Title:
        return s.TITLE.Get();
    case S::Marks:
        // The counters go through DecimalText, so a NO_VALUE count reads UNKNOWN.
        return DecimalText(MARKS);
    case S::ClockMarks:
        return DecimalText(CLOCKMARKS);
    case S::Fonts:
        return DecimalText(FontCount());
    case S::SetName:
        return s.SETNAME.Get();
    case S::Version:
        return TERROVA_VERSION;
    case S::VersionB:
        return "32";
    case S::ZoneAbbrev:
        return s.ZONEABBREV.Get();
    case S::SunLatitude:
        // Each Sun item calls SunNow on its own, so SUNLAT and SUNLON queried one after the other
        // may come from different instants.
        SunNow(latitude, longitude);
        return ThousandthsText(latitude);
    case S::SunLongitude:
        SunNow(latitude, longitude);
        return ThousandthsText(longitude);
    // None and the specials that only steer SET (LightingChain, DrawPriority, DesktopMode,
    // ViewCentre, Refresh, NoNegative) have no text and fall through here.
    default:
        break;
    }
    assert(!"no text for this special item");
    // With assertions compiled out, such a row gives an empty text.
    return {};
}

// The three lighting switches' fields in chain order.
constexpr SwitchMember kLightingFields[] = {&DS::SUNLIGHT, &DS::SPACE, &DS::STARLIGHT};
// Index-aligned with kLightingFields: StoreLighting uses one index for a field and its menu item.
constexpr int32_t kLightingItems[] = {kSunlightItem, kSpaceItem, kStarlightItem};

std::array<uint8_t, 3> AsArray(const Lighting &l) {
    // Array position equals the LightSwitch value (Sunlight 0, Space 1, Starlight 2), so a
    // LightSwitch cast to an index picks its switch.
    return {l.sunlight, l.space, l.starlight};
}

Lighting FromArray(const std::array<uint8_t, 3> &a) {
    return {a[0], a[1], a[2]};
}

} // namespace

std::span<const SettingRow> SettingsTable() {
    // The span covers the whole constant array, so it never dangles.
    return kRows;
}

const SettingRow *FindSetting(std::string_view item, uint8_t access) {
    for (const SettingRow &row : kRows) {
        // Access is a bit mask: FindSetting("DIAMETER", kSettable) finds nothing because DIAMETER
        // is kQueryable only, and rows with access 0, such as showCalculator, are never found.
        if ((row.access & access) == 0) continue;
        // A linear search in table order; the first row whose name or alias matches is returned.
        if (SameWord(item, row.name) || (row.alias != nullptr && SameWord(item, row.alias)))
            return &row;
    }
    return nullptr;
}

std::span<const SettingRow *const> GridSpacingRows(GridLines grid) {
    const GridRowLists &lists = GridRows();
    if (grid == GridLines::Meridians) return lists.meridians;
    if (grid == GridLines::Parallels) return lists.parallels;
    // Circles and None have no spacing switches and get an empty span.
    return {};
}

std::string SettingText(const SettingRow &row) {
    const DisplaySettings &s = displaySettings;
    // Each case reads a single field without the critical section.
    switch (row.kind) {
    case K::Switch:
        return OnOffText(s.*row.switchField);
    case K::Integer:
        return DecimalText(s.*row.numberField);
    case K::Thousandths:
    case K::Degrees:
        return ThousandthsText(s.*row.numberField);
    case K::Colour:
        return ColourText(s.*row.numberField);
    case K::GridSpacing:
        // Gives the first switch that is ON in spacing order: with gridLat15 and gridLat30 both
        // on, GRIDLAT reads "15"; with none on it reads "0".
        for (const SettingRow *choice : GridSpacingRows(row.grid))
            if (s.*choice->switchField) return std::to_string(choice->spacing);
        return "0";
    case K::Special:
        return SpecialText(row.special);
    case K::Field:
        break;
    }
    // Field rows have no QUERY text; with assertions compiled out they give an empty text.
    assert(!"QUERY names no plain field");
    return {};
}

bool SettingFieldValue(const SettingRow &row, const DisplaySettings &s, int32_t &value) {
    // The switch field is tested before the number field, and the marker last, because MARKER's
    // row has neither field.
    if (row.switchField != nullptr) {
        value = s.*row.switchField;
        return true;
    }
    if (row.numberField != nullptr) {
        value = s.*row.numberField;
        return true;
    }
    if (row.special == S::Marker) {
        // The marker's character code; 0 when no marker is set.
        value = s.MARKER;
        return true;
    }
    // Rows such as SUNLAT, TITLE or GRIDLON have no field of the record and give false with
    // `value` untouched.
    return false;
}

Lighting ChainLighting(Lighting lighting, LightSwitch changed, bool on) {
    std::array<uint8_t, 3> chain = AsArray(lighting);
    const auto at = static_cast<std::size_t>(changed);
    // The changed switch becomes exactly 1, whatever non-zero byte it held before.
    chain[at] = on ? 1 : 0;
    // Example: {1,1,1} with Space turned off sets index 1 to 0 and clears index 2, giving {1,0,0};
    // {0,0,0} with Starlight turned on gives {1,1,1}.
    for (std::size_t i = 0; i < chain.size(); i++) {
        if (on && i < at) chain[i] = 1;  // implied by the switch turned on
        if (!on && i > at) chain[i] = 0; // implies the switch turned off
    }
    return FromArray(chain);
}

Lighting NormaliseLighting(Lighting lighting) {
    const std::array<uint8_t, 3> chain = AsArray(lighting);
    // Walks from STARLIGHT down; {0,0,1} at index 2 calls ChainLighting(Starlight, on) and gives
    // {1,1,1}. Turning on never turns anything off, so reading `chain` from the input keeps the
    // result the same as reading the updated value.
    for (std::size_t i = chain.size(); i-- > 0;)
        if (chain[i] != 0) lighting = ChainLighting(lighting, static_cast<LightSwitch>(i), true);
    return lighting;
}

// Stores the combination as given without applying the chain rule and without the critical
// section, so callers pass a value from ChainLighting or NormaliseLighting.
void StoreLighting(const Lighting &lighting) {
    const std::array<uint8_t, 3> chain = AsArray(lighting);
    for (std::size_t i = 0; i < chain.size(); i++) {
        // Each field is stored before its check mark moves, one switch at a time.
        displaySettings.*kLightingFields[i] = chain[i];
        CheckMenuItem(kLightingItems[i], chain[i] != 0);
    }
}

Lighting CurrentLighting() {
    const DisplaySettings &s = displaySettings;
    // Copied field by field without a lock, so it may mix switches from before and after a
    // concurrent StoreLighting.
    return {s.SUNLIGHT, s.SPACE, s.STARLIGHT};
}

void SyncMenuChecks() {
    int32_t latitude = 0;
    int32_t longitude = 0;
    {
        // VIEWLAT and VIEWLON are read as one pair so the centre never mixes two stores;
        // SetViewCentre then runs after the guard is left.
        CriticalSectionGuard guard;
        latitude = displaySettings.VIEWLAT;
        longitude = displaySettings.VIEWLON;
    }
    SetViewCentre(latitude, longitude);
    // Grid switches are skipped here and marked in the last loop, after the menu groups, keeping
    // the order the table lists.
    for (const SettingRow &row : kRows)
        if (row.switchField != nullptr && row.menuItem != 0 && row.grid == GridLines::None)
            CheckMenuItem(row.menuItem, displaySettings.*row.switchField != 0);
    ShowMenuBar(displaySettings.useMenuBar != 0);
    // The refresh schedule is given the current time as its starting point.
    SetRefresh(displaySettings.REFRESH, time(nullptr));
    // Every grouped row in the table has a numberField, so the dereference is defined for each row
    // this loop reaches.
    for (const SettingRow &row : kRows)
        if (row.grouped)
            SetGroupValue(row.group, displaySettings.*row.numberField,
                          displaySettings.*row.numberField);
    // The grid spacing switches and the circles, which were left out of the first loop.
    for (const SettingRow &row : kRows)
        if (row.switchField != nullptr && row.menuItem != 0 && row.grid != GridLines::None)
            CheckMenuItem(row.menuItem, displaySettings.*row.switchField != 0);
}
