// Test helper: every numeric field and switch of the settings record by name,
// so that a test can check exactly which fields an operation touched.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "model/display_settings.h"

using FieldMap = std::map<std::string, int32_t>;

inline FieldMap Fields(const DisplaySettings &s) {
    return {
        {"VIEWLAT", s.VIEWLAT},
        {"VIEWLON", s.VIEWLON},
        {"MARGIN", s.MARGIN},
        {"DIAMETER", s.DIAMETER},
        {"clientWidth", s.clientWidth},
        {"clientHeight", s.clientHeight},
        {"SUNLIGHT", s.SUNLIGHT},
        {"SPACE", s.SPACE},
        {"STARLIGHT", s.STARLIGHT},
        {"SHADING", s.SHADING},
        {"TWILIGHT", s.TWILIGHT},
        {"GMTOFFSET", s.GMTOFFSET},
        {"DAYOFFSET", s.DAYOFFSET},
        {"USEROFFSET", s.USEROFFSET},
        {"REFRESH", s.REFRESH},
        {"gridLon10", s.gridLon10},
        {"gridLon15", s.gridLon15},
        {"gridLon30", s.gridLon30},
        {"gridLat10", s.gridLat10},
        {"gridLat15", s.gridLat15},
        {"gridLat30", s.gridLat30},
        {"gridLat90", s.gridLat90},
        {"GRIDPOLAR", s.GRIDPOLAR},
        {"GRIDTROPIC", s.GRIDTROPIC},
        {"GRIDCOLOR", s.GRIDCOLOR},
        {"BACKCOLOR", s.BACKCOLOR},
        {"LANDCOLOR", s.LANDCOLOR},
        {"WATERCOLOR", s.WATERCOLOR},
        {"DRAWCOLOR", s.DRAWCOLOR},
        {"TRACKCOLOR", s.TRACKCOLOR},
        {"GRAPHICS", s.GRAPHICS},
        {"MARKERS", s.MARKERS},
        {"LABELS", s.LABELS},
        {"CLOCKS", s.CLOCKS},
        {"CLOCKCIVIL", s.CLOCKCIVIL},
        {"CLOCKDAY", s.CLOCKDAY},
        {"MARKER", s.MARKER},
        {"FONT", s.FONT},
        {"DESKTOP", s.DESKTOP},
        {"CROSSHAIR", s.CROSSHAIR},
        {"IDLEDRAW", s.IDLEDRAW},
        {"SHOWDRAW", s.SHOWDRAW},
        {"ERRORBOX", s.ERRORBOX},
        {"useMenuBar", s.useMenuBar},
        {"mouseButton2", s.mouseButton2},
        {"showCalculator", s.showCalculator},
        {"ACTIVE", s.ACTIVE},
        {"DIAG", s.DIAG},
        {"DIAGMSG", s.DIAGMSG},
        {"TEST", s.TEST},
    };
}
