// Great-circle segments: the shortest path between two points of the globe,
// drawn as a trail of single-pel dots on the overlay.
//
// A point moving along the straight chord between the two ends, pushed out
// from the centre onto the sphere, traces the great circle between them. The
// chord is cut into up to six sub-chords so that the dots stay evenly spaced,
// and each sub-chord is walked in steps of under a pel. Parts on the hidden
// hemisphere are left out, so a segment that crosses the limb stops there.
#pragma once

#include <cstdint>

#include "geometry/projection.h"
#include "platform/bitmap.h"

// The number of sub-chords for a chord of length `chordLength` on a sphere of
// radius R (same units, R > 0): 1 below a third of the radius, otherwise an
// even number, 6 for opposite ends.
int32_t SubChordCount(int32_t chordLength, int32_t R);

// Draws the visible part of the great-circle segment from p1 to p2 (exact disc
// coordinates from LL2PEL with `view`) on `overlay` in its current colour, as
// dots (a move and a line to the same pel) through the bitmap primitives.
// - fallbackLongitude, fallbackLatitude (millidegrees): a point the path passes
//   through when the chord runs within 5 units of the centre (nearly opposite
//   ends); callers give the averages of the ends' longitudes and latitudes.
// - e: the pel position of the globe's centre in the overlay, for x and y (r).
// - R: the sphere's radius in thirty-seconds of a pel, LSQRT(r(r + 1) x 1024),
//   so that the arcs meet the same disc edge as the globe.
// - diag: trace a zero-length point of the walk ("Invalid LEN in segment").
// Two equal ends on the sphere draw nothing; nor does an R that is not positive. May update the
// square-root start value and the overlay's current position.
void DrawSegment(Bitmap &overlay, const ViewSnapshot &view, const DiscPoint &p1,
                 const DiscPoint &p2, int32_t fallbackLongitude, int32_t fallbackLatitude,
                 int32_t e, int32_t R, bool diag = false);
