// The orthographic view: geographic positions to the drawn disc and back, and
// great-circle distances.
//
// The disc frame has its origin at the globe's centre, x to the right, y up and
// z toward the viewer; points with z < 0 lie on the hidden hemisphere. Exact
// coordinates are in thirty-seconds of a pel, so the globe's radius is
// radius32 = 32 r for a drawn radius of r pels (diameter 2r + 1).
//
// ViewGeometry is the projection state of the current picture. Only the drawing
// thread writes it, between cycles; other threads read it without a lock. The
// routines take a ViewSnapshot, a plain copy taken once (per cycle, per pass,
// per distance), so that loops over many points pay nothing for the sharing.
#pragma once

#include <cstdint>

#include "platform/relaxed_atomic.h"

// The projection state shared between threads.
struct ViewGeometry {
    RelaxedAtomic<int32_t> centreLongitude{0}; // millidegrees, VIEWLON of the picture
    RelaxedAtomic<int32_t> centreLatitude{0};  // millidegrees, VIEWLAT of the picture
    RelaxedAtomic<int32_t> radius32{0};        // 32 x the drawn radius in pels
};

// The one projection state of the process, written by the drawing thread.
extern ViewGeometry viewGeometry;

// A plain copy of a ViewGeometry.
struct ViewSnapshot {
    int32_t centreLongitude = 0;
    int32_t centreLatitude = 0;
    int32_t radius32 = 0;
};

// Copies the three fields of `geometry` (each read whole; the drawing thread
// changes them only between cycles).
ViewSnapshot SnapshotView(const ViewGeometry &geometry);

// A point in the disc frame: exact (1/32 pel) or whole pels.
struct DiscPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

// Projects (longitude -180000..180000, latitude -90000..90000) into the disc
// frame of `view`: exact nonzero gives thirty-seconds of a pel, 0 whole pels
// (rounded halves away from zero). Returns 1 when the point lies on the hidden
// hemisphere (unrounded z < 0), else 0; `out` is set either way.
int LL2PEL(const ViewSnapshot &view, int32_t longitude, int32_t latitude, int exact,
           DiscPoint &out);

// The same, with a snapshot of `viewGeometry`.
int LL2PEL(int32_t longitude, int32_t latitude, int exact, DiscPoint &out);

// Rounds an exact coordinate to whole pels, halves away from zero.
int32_t RoundToPels(int32_t exact);

// What PEL2LL needs to know of the window and of the drawn globe.
struct GlobePlacement {
    int32_t viewLatitude = 0;  // millidegrees
    int32_t viewLongitude = 0; // millidegrees
    int32_t diameter = 0;      // drawn diameter in pels, 0 when no globe is drawn
    int32_t clientWidth = 0;   // pels
    int32_t clientHeight = 0;  // pels
};

// PEL2LL results besides 0 (success).
constexpr int kPelOutsideSquare = -1; // the pel lies outside the globe's bounding square
constexpr int kPelOffGlobe = -2;      // no globe is drawn, or the pel is outside the disc

// Converts a window pel (x, y from the window's lower-left corner) to the
// longitude and latitude it shows, in millidegrees. The globe's square is
// centred in the window. Returns 0, kPelOutsideSquare or kPelOffGlobe; the
// outputs are written only on success. May update the square-root start value
// and latch an arc-cosine complaint (fixed_trig.h) for the caller to report.
// The placement of the current settings is model/globe_placement.h's.
int PEL2LL(const GlobePlacement &placement, int32_t windowX, int32_t windowY, int32_t &longitude,
           int32_t &latitude);

// Arc-cosine in millidegrees of a / b, interpolated linearly between the steps
// of LACOS's table. For b > 0 and 0 <= a / b <= about 0.71.
int32_t LACOSI(int32_t a, int32_t b);

// Great-circle distance between (latitude1, longitude1) and (latitude2,
// longitude2), through the projection of `view`, whose accuracy therefore
// follows the drawn size. Sets `kilometres` and `miles` (rounded to nearest,
// circumference 40000 km / 24860 miles) and returns the kilometres. A point on
// the hidden hemisphere is reported to the diagnostic output and used as it is.
// With no drawn globe (radius32 <= 0) both distances are 0. An arc-cosine
// complaint is latched for the caller to report (fixed_trig.h).
int32_t LLDIST(const ViewSnapshot &view, int32_t latitude1, int32_t longitude1, int32_t latitude2,
               int32_t longitude2, int32_t &kilometres, int32_t &miles);

// The same, with a snapshot of `viewGeometry`.
int32_t LLDIST(int32_t latitude1, int32_t longitude1, int32_t latitude2, int32_t longitude2,
               int32_t &kilometres, int32_t &miles);
