// A reference of the globe pass: its per-pel algorithm written out step by
// step, on the real square root, arc-cosine, random sequence and dithering,
// with no caching beyond what the algorithm itself prescribes. Slow and plain,
// for comparing the real pass with, pel for pel and error share for error
// share, from the same square-root start value and random state.
//
// It reads the drawing thread's colour set-up (colourSetup), which must be
// built, and advances the process-wide square-root start and random state as
// the pass does. One caller at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "earthmap/world_map.h"
#include "geometry/sun_position.h"

// The lighting switches the pass remembered, and the twilight width.
struct RefLight {
    bool sunlight, space, starlight, shading;
    int32_t twilight;
};

// What the reference noted about one pel.
struct RefPel {
    bool inDisc = false;
    bool sampled = false; // the map was consulted
    int32_t level = 0;    // t = o
    int32_t longitude = 0, latitude = 0, column = 0, row = 0;
};

// What the reference noted about a whole disc.
struct RefGlobe {
    int32_t r = 0;
    std::vector<int32_t> halfWidths; // index r - y
    std::vector<RefPel> pels;        // index (r - y) * (2r + 1) + r + x
    RefPel &At(int32_t x, int32_t y) { return pels[(r - y) * (2 * r + 1) + r + x]; }
};

// What one run of the reference draws.
struct RefInput {
    int32_t r;
    int32_t viewLat, viewLon;
    RefLight light; // remembered switches
    int32_t land, water;
    ZoneTime zone;
    int32_t resumeRows; // rows from the top already drawn (0..2r + 1)
};

// The seven-parameter light table (513 entries, for cosines -256..256),
// straight from its table of cases.
std::vector<int32_t> RefLightTable(const RefLight &l);

// Runs the algorithm into `flat` (2r + 1 rows of rowBytes, row r + y for y)
// with the dithering shares in `errors` (three channels of two rows, 6 (2r + 3)
// entries), noting each pel in `notes` when given. Returns 0, or -1 (nothing
// drawn) when r or resumeRows is out of range, a colour code has no shade table, or
// `flat` or `errors` is too small for the radius.
int ReferenceGlobe(const RefInput &in, const WorldBitmap &world, std::vector<uint8_t> &flat,
                   int32_t rowBytes, std::vector<int32_t> &errors, RefGlobe *notes);
