// The display settings record: every setting of the program in one place.
//
// One instance, `displaySettings`, lives for the whole process. The window
// thread writes it from menus, dialogs and start-up; the command interpreter
// writes it for SET on whichever thread runs it; the drawing thread copies
// what a cycle needs at the start of every cycle and writes back DIAMETER.
//
// Every numeric field and switch is written whole without a lock, so each is a
// relaxed atomic of its stated width. Values that belong together (VIEWLAT with
// VIEWLON, GMTOFFSET with DAYOFFSET, clientWidth with clientHeight, a whole
// settings string) are changed inside the process-wide critical section
// (platform/sync.h), where the drawing thread also takes its snapshot. The text
// fields carry a small lock of their own.
//
// Units: angles in millidegrees (north and east positive), times in seconds,
// switches 0 (OFF) or 1 (ON) with any non-zero value read as ON, colours as
// colour codes (platform/standard_colours.h). NO_VALUE marks a number that is
// not known.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/locked_text.h"
#include "platform/no_value.h"
#include "platform/relaxed_atomic.h"
#include "platform/standard_colours.h"

// The sixteen colour codes with the first name the command language knows each by.
struct ColourCodeName {
    int32_t code;
    const char *name;
};
constexpr ColourCodeName kColourCodeNames[16] = {
    {COLOUR_WHITE, "WHITE"},         {COLOUR_BLACK, "BLACK"},
    {COLOUR_BLUE, "BLUE"},           {COLOUR_RED, "RED"},
    {COLOUR_PINK, "PINK"},           {COLOUR_GREEN, "GREEN"},
    {COLOUR_CYAN, "CYAN"},           {COLOUR_YELLOW, "YELLOW"},
    {COLOUR_GRAY, "GRAY"},           {COLOUR_DARKBLUE, "DARKBLUE"},
    {COLOUR_DARKRED, "DARKRED"},     {COLOUR_PURPLE, "PURPLE"},
    {COLOUR_DARKGREEN, "DARKGREEN"}, {COLOUR_DARKCYAN, "DARKCYAN"},
    {COLOUR_BROWN, "BROWN"},         {COLOUR_PALEGRAY, "PALEGRAY"},
};

using Int32Field = RelaxedAtomic<int32_t>;
using SwitchField = RelaxedAtomic<uint8_t>;

// The fields with the values they have before anything runs: the record is
// static, so these hold from the first instruction of the program.
struct DisplaySettings {
    // View and size.
    Int32Field VIEWLAT{0};      // -90000..90000, centre of the view
    Int32Field VIEWLON{0};      // -180000..180000
    Int32Field MARGIN{0};       // thousandths of a percent of the smaller side, 0..49999
    Int32Field DIAMETER{0};     // pels, written by the drawing thread only
    Int32Field clientWidth{0};  // pels
    Int32Field clientHeight{0}; // pels

    // Lighting and time.
    SwitchField SUNLIGHT{0};
    SwitchField SPACE{0};           // night side black; implies SUNLIGHT
    SwitchField STARLIGHT{0};       // night side dim; implies SPACE
    SwitchField SHADING{0};         // three-dimensional shading
    Int32Field TWILIGHT{0};         // millidegrees below the horizon still lit
    Int32Field GMTOFFSET{NO_VALUE}; // seconds, local winter time minus Greenwich time
    Int32Field DAYOFFSET{NO_VALUE}; // seconds, daylight-saving offset (multiple of 1800)
    LockedText<4> ZONEABBREV{"???"};
    Int32Field USEROFFSET{0}; // seconds, -31622400..31622400
    Int32Field REFRESH{300};  // seconds, 1..86400

    // Grid: at most one meridian and one parallel spacing is ON.
    SwitchField gridLon10{0};
    SwitchField gridLon15{0};
    SwitchField gridLon30{0};
    SwitchField gridLat10{0};
    SwitchField gridLat15{0};
    SwitchField gridLat30{0};
    SwitchField gridLat90{0};
    SwitchField GRIDPOLAR{0};
    SwitchField GRIDTROPIC{0};
    Int32Field GRIDCOLOR{0};

    // Colours of the picture and of new graphics.
    Int32Field BACKCOLOR{0};
    Int32Field LANDCOLOR{0};
    Int32Field WATERCOLOR{0};
    Int32Field DRAWCOLOR{0};
    Int32Field TRACKCOLOR{0};

    // User graphics.
    SwitchField GRAPHICS{1};
    SwitchField MARKERS{1};
    SwitchField LABELS{1};
    SwitchField CLOCKS{1};
    SwitchField CLOCKCIVIL{0};
    SwitchField CLOCKDAY{1};
    RelaxedAtomic<char> MARKER{'+'}; // ' ', '+', '.', 'x' or 'X'
    Int32Field FONT{0};              // 0, or a 1-based position in the font table

    // Window, behaviour and diagnostics.
    LockedText<50> TITLE{"Terrova"};
    SwitchField DESKTOP{0};
    SwitchField CROSSHAIR{1};
    SwitchField IDLEDRAW{1};
    SwitchField SHOWDRAW{1};
    SwitchField ERRORBOX{1};
    SwitchField useMenuBar{1};
    SwitchField mouseButton2{0};
    SwitchField showCalculator{0};
    SwitchField ACTIVE{0};
    LockedText<33> SETNAME{""};
    SwitchField DIAG{0};
    SwitchField DIAGMSG{0};
    SwitchField TEST{0};
};

// The one record of the process.
extern DisplaySettings displaySettings;

// The values set as the program starts, before the command line is read: the
// profile name, the colours of new graphics, and the grid and background
// colours, unknown until the main window assigns its defaults.
void SetProgramStartSettings(DisplaySettings &s);

// The defaults the main window assigns as it is created, once the time zone is
// known: the view, lighting, grid and colour defaults that a saved settings
// string may then override.
void AssignStartupDefaults(DisplaySettings &s);

// The maximum length of the name given with the command-line word NAME.
constexpr std::size_t kSetNameSuffixMax = 25;
