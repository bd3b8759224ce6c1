// The table of the settings: one row for every number and switch of the
// display settings record and for every item that SET, QUERY and EXTRACT
// know, saying how each is named, read, shown, kept and checked in the menus.
//
// Everything that lists settings is driven from this one table: SET and QUERY
// (the command language), the menu check marks (SyncMenuChecks), the settings
// string that the profile keeps, and the tests' view of the record. A new
// setting is one new row.
//
// The lighting switches form a chain, SUNLIGHT < SPACE < STARLIGHT: each
// implies the ones before it. ChainLighting is the one place that rule lives.
//
// The table is constant; the functions here read or change displaySettings
// and the menu model, on whichever thread runs them (window or command
// thread), with the sharing rules of those two.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "menus/menu_model.h"
#include "model/display_settings.h"

// How SET reads an item's value and QUERY writes it.
enum class SettingKind : uint8_t {
    Field,       // a field that no command names (the tests and the string still see it)
    Switch,      // SET: ON, OFF or INVERT; QUERY: ON or OFF
    Integer,     // SET: ParseInteger within [low, high]; QUERY: decimal, UNKNOWN for NO_VALUE
    Thousandths, // SET: ParseThousandths within [low, high]; QUERY: thousandths text
    Degrees,     // SET: ParseDegrees in mode `low`; QUERY: thousandths text
    Colour,      // SET: ParseColour with limit `high`; QUERY: the colour's first name
    GridSpacing, // SET: 0 or a spacing of the row's grid lines; QUERY: the spacing that is ON
    Special,     // an item with a routine of its own (see SettingSpecial)
};

// What SET does besides storing the value, and the routines of special items.
enum class SettingSpecial : uint8_t {
    None,
    LightingChain, // a switch of the lighting chain: refused while the time zone is unknown
    DrawPriority,  // IDLEDRAW: the drawing thread's scheduling class follows
    DesktopMode,   // DESKTOP: the window enters or leaves desktop mode
    ViewCentre,    // VIEWLAT, VIEWLON: through SetViewCentre
    Refresh,       // REFRESH: through SetRefresh
    NoNegative,    // TWILIGHT: a negative angle has a message of its own
    Marker,        // MARKER: OFF or one of + . x X
    Font,          // FONT: a font name, or nothing
    Title,         // TITLE: the rest of the line
    Marks,         // the counters and texts that only QUERY shows
    ClockMarks,
    Fonts,
    SetName,
    Version,
    VersionB,
    ZoneAbbrev,
    SunLatitude,
    SunLongitude,
};

// Which grid lines a switch draws: meridians or parallels at a spacing, or
// the polar circles and tropics.
enum class GridLines : uint8_t { None, Meridians, Parallels, Circles };

// Who may name a row.
constexpr uint8_t kSettable = 1;  // SET
constexpr uint8_t kQueryable = 2; // QUERY and EXTRACT

using SwitchMember = SwitchField DisplaySettings::*;
using NumberMember = Int32Field DisplaySettings::*;

struct SettingRow {
    const char *name;            // field name, and item name where a command names it
    const char *alias = nullptr; // a second item name ("GRIDCOLOUR"), or nullptr
    SettingKind kind = SettingKind::Field;
    uint8_t access = 0;                 // kSettable | kQueryable
    SwitchMember switchField = nullptr; // the field of a switch
    NumberMember numberField = nullptr; // the field of a number or colour
    int32_t low = 0, high = 0;          // SET's accepted range (see SettingKind)
    int32_t menuItem = 0;               // item whose check mark shows a switch, 0 none
    bool grouped = false;               // a number whose menu group's check mark follows it
    MenuGroup group = MenuGroup::StandardView;
    GridLines grid = GridLines::None; // a grid spacing switch: its lines and degrees
    int32_t spacing = 0;
    uint8_t word = 0;        // its word in the settings string (1..12), 0 none
    uint8_t digit = 0;       // its digit (1..) in a word of switches
    int32_t stringLimit = 0; // magnitude limit of a thousandths word of the string
    SettingSpecial special = SettingSpecial::None;
};

// Every row. Rows of switches with menu items, and of numbers with menu
// groups, stand in the order in which SyncMenuChecks sets their marks.
std::span<const SettingRow> SettingsTable();

// The row that SET (kSettable) or QUERY (kQueryable) knows by `item`
// (compared ignoring case, either spelling), or nullptr.
const SettingRow *FindSetting(std::string_view item, uint8_t access);

// The rows of one grid's spacing switches, in order of spacing.
std::span<const SettingRow *const> GridSpacingRows(GridLines grid);

// The value text QUERY and EXTRACT give for a row (kQueryable). Reads single
// settings without a lock; the Sun's position reads the clock afresh.
std::string SettingText(const SettingRow &row);

// The numeric value of a row's field (switch, number or the marker
// character) in `s`, for rows with a field; false for rows without one.
bool SettingFieldValue(const SettingRow &row, const DisplaySettings &s, int32_t &value);

// ---- The lighting chain ----

// The three lighting switches in chain order.
struct Lighting {
    uint8_t sunlight = 0, space = 0, starlight = 0;
};
enum class LightSwitch : uint8_t { Sunlight, Space, Starlight };

// Sets one switch of the chain to `on` and makes the others follow: a switch
// turned on turns on those before it (STARLIGHT implies SPACE implies
// SUNLIGHT); a switch turned off turns off those after it. Pure.
Lighting ChainLighting(Lighting lighting, LightSwitch changed, bool on);

// Makes a combination read from elsewhere (the settings string) consistent:
// every switch that is on turns on those before it. Pure.
Lighting NormaliseLighting(Lighting lighting);

// Stores `lighting` in displaySettings and moves the three check marks.
void StoreLighting(const Lighting &lighting);

// The lighting switches as they stand in displaySettings.
Lighting CurrentLighting();

// ---- Menu check marks ----

// Brings every check mark into line with the settings: the view centre, the
// switches with menu items, the menu bar, the refresh time (REFRESH 0 becomes
// 1), twilight and the four colours, then the grid lines. Requests no redraw.
void SyncMenuChecks();
