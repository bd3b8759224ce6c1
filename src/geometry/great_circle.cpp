// Great-circle segments drawn as dots on the overlay (see great_circle.h).
//
// Integer arithmetic throughout; every division truncates toward zero.
#include "geometry/great_circle.h"

#include <cassert>
#include <climits>

#include "diag/diag_print.h"
#include "geometry/fixed_trig.h"

namespace {

// Largest sphere radius (1/32 pel) for which every product below stays in 32 bits.
[[maybe_unused]] constexpr int32_t kMaxSphereRadius = 16384;

// The integer length of (x, y, z). The squares are summed in 64 bits; for the
// points of a segment the sum is at most about (2R)^2 and fits LSQRT's argument.
int32_t Length(int32_t x, int32_t y, int32_t z) {
    const int64_t squares = int64_t{x} * x + int64_t{y} * y + int64_t{z} * z;
    assert(squares <= INT32_MAX);
    return LSQRT(static_cast<int32_t>(squares));
}

// What one call has drawn so far.
struct Trail {
    int32_t lastX = -1; // the last dot, (-1, -1) before the first
    int32_t lastY = -1;
    int32_t skipped = 0; // sub-chords skipped so far
    bool diag = false;   // trace zero-length points
};

// Draws the dots of the visible part of the arc over the sub-chord from p to
// n, in steps of at most 23/32 pel (less after skipped sub-chords).
void WalkSubChord(Bitmap &overlay, const DiscPoint &p, const DiscPoint &n, int32_t e, int32_t R,
                  Trail &trail) {
    const int32_t dx = n.x - p.x, dy = n.y - p.y, dz = n.z - p.z;
    const int32_t s = Length(dx, dy, dz);
    int32_t steps = (trail.skipped + 1) * s / 23;
    if (steps < 1) steps = 1;
    int32_t sumX = 0, sumY = 0, sumZ = 0; // i x d, kept as running sums
    for (int32_t i = 0; i <= steps; i++, sumX += dx, sumY += dy, sumZ += dz) {
        const int32_t vx = p.x + sumX / steps, vy = p.y + sumY / steps, vz = p.z + sumZ / steps;
        const int32_t v = Length(vx, vy, vz);
        if (v == 0) { // only where the walk crosses the centre
            if (trail.diag) DiagPrint("Invalid LEN in segment\n");
            continue;
        }
        if (vz * R / v < 0) continue; // hidden hemisphere
        // The same rounding on both sides of the centre, unlike LL2PEL's.
        const int32_t px = e + (vx * R / v + 16) / 32;
        const int32_t py = e + (vy * R / v + 16) / 32;
        if (px == trail.lastX && py == trail.lastY) continue;
        BitmapMove(overlay, px, py);
        BitmapLine(overlay, px, py);
        trail.lastX = px;
        trail.lastY = py;
    }
}

} // namespace

int32_t SubChordCount(int32_t chordLength, int32_t R) {
    assert(R > 0);
    int32_t n = 3 * chordLength / R;
    if (n % 2 != 0) n++;
    if (n == 0) n = 1;
    return n;
}

void DrawSegment(Bitmap &overlay, const ViewSnapshot &view, const DiscPoint &p1,
                 const DiscPoint &p2, int32_t fallbackLongitude, int32_t fallbackLatitude,
                 int32_t e, int32_t R, bool diag) {
    if (R <= 0) return;
    assert(R <= kMaxSphereRadius);
    const int32_t dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
    const int32_t n = SubChordCount(Length(dx, dy, dz), R);

    DiscPoint current = p1;
    Trail trail;
    trail.diag = diag;
    for (int32_t k = 1; k <= n; k++) {
        const DiscPoint previous = current;
        const DiscPoint q = {p1.x + k * dx / n, p1.y + k * dy / n, p1.z + k * dz / n};
        const int32_t length = Length(q.x, q.y, q.z);
        if (length <= 5) {
            // The chord runs through the centre, where no direction is defined.
            LL2PEL(view, fallbackLongitude, fallbackLatitude, 1, current);
        } else if (q.x / 16 == previous.x / 16 && q.y / 16 == previous.y / 16 &&
                   q.z / 16 == previous.z / 16) {
            // Within half a pel of the previous point: nothing to walk.
            trail.skipped++;
            continue;
        } else {
            current = {q.x * R / length, q.y * R / length, q.z * R / length};
        }
        WalkSubChord(overlay, previous, current, e, R, trail);
    }
}
