// Orthographic projection, its inverse for window pels, and distances (see projection.h).
//
// All integer arithmetic on the table routines of fixed_trig.h; every division
// truncates toward zero, and each rounding is written out where it happens.
#include "geometry/projection.h"

#include <cassert>
#include <cstdlib>

#include "diag/diag_print.h"
#include "geometry/fixed_trig.h"

ViewGeometry viewGeometry;

namespace {

// Largest radius32 for which e x 1000 and the sums of the tilt stay in 32 bits.
[[maybe_unused]] constexpr int32_t kMaxRadius32 = 1 << 20;
// Largest drawn radius the window conversion handles within 32 bits.
[[maybe_unused]] constexpr int32_t kMaxPelRadius = 1023;

// Brings a longitude that strayed by less than a full turn back into -180000..180000.
int32_t WrapLongitude(int32_t longitude) {
    if (longitude > 180000) longitude -= 360000;
    if (longitude < -180000) longitude += 360000;
    return longitude;
}

} // namespace

ViewSnapshot SnapshotView(const ViewGeometry &geometry) {
    return {geometry.centreLongitude, geometry.centreLatitude, geometry.radius32};
}

int32_t RoundToPels(int32_t exact) {
    return exact >= 0 ? (exact + 16) / 32 : (exact - 16) / 32;
}

int LL2PEL(const ViewSnapshot &view, int32_t longitude, int32_t latitude, int exact,
           DiscPoint &out) {
    assert(view.radius32 >= 0 && view.radius32 <= kMaxRadius32);
    int32_t e = view.radius32, x = 0, y = 0;
    // Up to the point's parallel: its height and radius.
    if (latitude != 0) {
        y = e * LSIN(latitude) / 1000;
        e = e * LCOS(latitude) / 1000;
    }
    // Round the parallel to the point's meridian.
    if (longitude != view.centreLongitude) {
        const int32_t d = longitude - view.centreLongitude;
        x = e * LSIN(d) / 1000;
        e = e * LCOS(d) / 1000;
    }
    int32_t z = e;
    // Tilt the globe about the x axis so that the view centre faces the viewer.
    if (view.centreLatitude != 0) {
        const int32_t cv = LCOS(-view.centreLatitude), sv = LSIN(-view.centreLatitude);
        const int32_t tiltedY = (y * cv + z * sv) / 1000;
        z = (z * cv - y * sv) / 1000;
        y = tiltedY;
    }
    const int hidden = z < 0 ? 1 : 0;
    if (exact == 0) {
        x = RoundToPels(x);
        y = RoundToPels(y);
        z = RoundToPels(z);
    }
    out = {x, y, z};
    return hidden;
}

int LL2PEL(int32_t longitude, int32_t latitude, int exact, DiscPoint &out) {
    return LL2PEL(SnapshotView(viewGeometry), longitude, latitude, exact, out);
}

int PEL2LL(const GlobePlacement &placement, int32_t windowX, int32_t windowY, int32_t &longitude,
           int32_t &latitude) {
    const int32_t D = placement.diameter;
    const int32_t r = (D - 1) / 2;
    // A diameter below 3 has no radius to divide by: no globe is drawn.
    if (D <= 0 || r < 1) return kPelOffGlobe;
    assert(r <= kMaxPelRadius);
    const int32_t rr = r * (r + 1);

    const int32_t px = windowX - (placement.clientWidth - D) / 2;
    const int32_t py = windowY - (placement.clientHeight - D) / 2;
    if (px < 0 || py < 0 || px >= D || py >= D) return kPelOutsideSquare;
    const int32_t dx = px - r, dy = py - r;
    if (dx * dx + dy * dy > rr) return kPelOffGlobe;

    const int32_t cv = LCOS(placement.viewLatitude), sv = LSIN(placement.viewLatitude);
    const int32_t x = 32 * dx, y = 32 * dy, R = 32 * r, RR = 1024 * rr;
    const int32_t z = LSQRT(RR - 1024 * dx * dx - 1024 * dy * dy);

    // Undo the view's tilt: Y points north, Z toward the centre meridian.
    const int32_t Y = (sv * z + cv * y) / 1000;
    const int32_t Z = (cv * z - sv * y) / 1000;
    const int32_t m = LSQRT(RR - Y * Y); // radius of the point's parallel

    // Latitude through whichever arc-cosine is better conditioned.
    int32_t lat;
    if (std::abs(m) < std::abs(Y)) {
        lat = LACOS(m * 1000 / R);
        if (Y < 0) lat = -lat;
    } else {
        lat = 90000 - LACOS(Y * 1000 / R);
    }

    // Longitude relative to the view centre, likewise.
    int32_t rel = 0;
    if (m != 0) {
        if (std::abs(Z) < std::abs(x)) {
            rel = LACOS(Z * 1000 / m);
            if (x < 0) rel = -rel;
        } else {
            rel = 90000 - LACOS(x * 1000 / m);
            if (Z < 0) { // beyond the limb of the centre meridian
                rel = 180000 - rel;
                if (rel > 180000) rel -= 360000;
            }
        }
    }
    longitude = WrapLongitude(placement.viewLongitude + rel);
    latitude = lat;
    return 0;
}

int32_t LACOSI(int32_t a, int32_t b) {
    assert(b > 0 && a >= 0);
    const int32_t k = a * 1000 / b;
    const int32_t c0 = LACOS(k), c1 = LACOS(k + 1);
    // Hundredths of a table step beyond k; 64 bits so that a x 100000 cannot overflow.
    const int32_t f = static_cast<int32_t>(int64_t{a} * 100000 / b % 100);
    return ((100 - f) * c0 + f * c1) / 100;
}

int32_t LLDIST(const ViewSnapshot &view, int32_t latitude1, int32_t longitude1, int32_t latitude2,
               int32_t longitude2, int32_t &kilometres, int32_t &miles) {
    const int32_t R = view.radius32;
    if (R <= 0) {
        kilometres = 0;
        miles = 0;
        return 0;
    }
    DiscPoint p1, p2;
    const int hidden1 = LL2PEL(view, longitude1, latitude1, 1, p1);
    const int hidden2 = LL2PEL(view, longitude2, latitude2, 1, p2);
    if (hidden1 != 0 || hidden2 != 0) DiagPrint("*** Bad RC from LL2PEL\n");

    // The squared half-chord between the two points.
    const int64_t dx = p1.x - p2.x, dy = p1.y - p2.y, dz = p1.z - p2.z;
    const int64_t s = (dy * dy + dx * dx + dz * dz) / 4;
    const int64_t R2 = int64_t{R} * R;
    assert(R2 <= INT32_MAX && s <= INT32_MAX);

    // Half the central angle, keeping the ratio given to the arc-cosine at or
    // below about 0.71, where the table is accurate.
    int32_t g;
    if (s < R2 / 2) {
        const int32_t h = LSQRT(static_cast<int32_t>(s));
        g = 90000 - LACOSI(h, R);
    } else {
        const int32_t h = LSQRT(static_cast<int32_t>(R2 - s));
        g = LACOSI(h, R);
    }
    kilometres = (g * 4000 + 9000) / 18000;
    miles = (g * 2486 + 9000) / 18000;
    return kilometres;
}

int32_t LLDIST(int32_t latitude1, int32_t longitude1, int32_t latitude2, int32_t longitude2,
               int32_t &kilometres, int32_t &miles) {
    return LLDIST(SnapshotView(viewGeometry), latitude1, longitude1, latitude2, longitude2,
                  kilometres, miles);
}
