// The display settings record and its start-up values (see display_settings.h).
#include "model/display_settings.h"

DisplaySettings displaySettings;

// Only these five fields are touched; every other field keeps its value.
void SetProgramStartSettings(DisplaySettings &s) {
    s.SETNAME.Set("Terrova");
    s.DRAWCOLOR = COLOUR_WHITE;
    s.TRACKCOLOR = COLOUR_DARKCYAN;
    s.GRIDCOLOR = NO_VALUE;
    s.BACKCOLOR = NO_VALUE;
}

// Only the listed fields are set, so DRAWCOLOR, TRACKCOLOR, SETNAME and the rest keep what static
// initialisation or SetProgramStartSettings gave them; GRIDCOLOR and BACKCOLOR here replace their
// NO_VALUE.
void AssignStartupDefaults(DisplaySettings &s) {
    s.VIEWLAT = 0;
    s.VIEWLON = 0;
    s.SUNLIGHT = 0;
    s.SHADING = 0;
    s.SPACE = 0;
    s.STARLIGHT = 0;
    s.mouseButton2 = 1;
    s.DESKTOP = 0;
    s.showCalculator = 0;
    // The same 300 seconds REFRESH already holds from static initialisation.
    s.REFRESH = 300;
    s.TWILIGHT = 0;
    s.GRIDCOLOR = COLOUR_DARKRED;
    s.BACKCOLOR = COLOUR_GRAY;
    s.LANDCOLOR = COLOUR_GREEN;
    s.WATERCOLOR = COLOUR_BLUE;
    s.gridLon10 = 0;
    s.gridLon15 = 0;
    s.gridLon30 = 1;
    s.gridLat10 = 0;
    s.gridLat15 = 0;
    s.gridLat30 = 1;
    s.gridLat90 = 0;
    s.GRIDPOLAR = 1;
    s.GRIDTROPIC = 1;
}
