// The globe's place in the client window as the settings record holds it,
// for turning a window pel (a mouse click, the calculator's pointer) into the
// position it shows.
#pragma once

#include <cstdint>

#include "geometry/projection.h"

// The current VIEWLAT, VIEWLON, DIAMETER, clientWidth and clientHeight
// settings, each read whole. Any thread.
GlobePlacement CurrentGlobePlacement();

// PEL2LL (geometry/projection.h) with CurrentGlobePlacement(): the longitude
// and latitude, millidegrees, that window pel (windowX, windowY) shows.
// Returns 0, kPelOutsideSquare or kPelOffGlobe; the outputs are written only
// on success. An out-of-range arc-cosine met on the way is reported with the
// DIAG setting. The window thread (mouse, calculator).
int PEL2LL(int32_t windowX, int32_t windowY, int32_t &longitude, int32_t &latitude);
