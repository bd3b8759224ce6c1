// The globe's place in the client window (see globe_placement.h).
#include "model/globe_placement.h"

#include "geometry/fixed_trig.h"
#include "model/display_settings.h"

GlobePlacement CurrentGlobePlacement() {
    const DisplaySettings &s = displaySettings;
    // Each of the five values is loaded on its own, without taking the critical section.
    return {s.VIEWLAT, s.VIEWLON, s.DIAMETER, s.clientWidth, s.clientHeight};
}

int PEL2LL(int32_t windowX, int32_t windowY, int32_t &longitude, int32_t &latitude) {
    const int rc = PEL2LL(CurrentGlobePlacement(), windowX, windowY, longitude, latitude);
    // Runs after the conversion so any arc-cosine complaint raised during it is reported, given
    // whether DIAG is set.
    ReportArcCosComplaint(displaySettings.DIAG != 0);
    return rc;
}
