// The built-in world map, unpacked once per process for the tests that draw.
#pragma once

#include "earthmap/world_map.h"

// The unpacked built-in LANDMAP; the first call unpacks it (any thread; later
// calls wait for it). A map that does not unpack ends the program with a
// message, since no drawing test could mean anything without it.
const WorldBitmap &BuiltInWorld();
