// Orthographic projection, window pels to positions, and distances.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/fixed_trig.h"
#include "geometry/projection.h"
#include "model/display_settings.h"
#include "model/globe_placement.h"

namespace {

constexpr int32_t kRadius32 = 16352; // r = 511, diameter 1023

struct ProjectionRow {
    const char *what;
    int32_t centreLatitude;
    int32_t longitude, latitude;
    int exact;
    DiscPoint expected;
    int hidden;
};

TEST(Projection, LL2PELEdgeCases) {
    const ProjectionRow rows[] = {
        {"centre, whole pels", 0, 0, 0, 0, {0, 0, 511}, 0},
        {"antipode", 0, 180000, 0, 0, {0, 0, -511}, 1},
        {"north pole", 0, 0, 90000, 0, {0, 511, 0}, 0},
        {"east limb", 0, 90000, 0, 0, {511, 0, 0}, 0},
        {"west limb", 0, -90000, 0, 0, {-511, 0, 0}, 0},
        {"30E 45N exact", 0, 30000, 45000, 1, {5780, 11560, 10010}, 0},
        {"30E 45N whole pels", 0, 30000, 45000, 0, {181, 361, 313}, 0},
        {"view from the north pole", 90000, 0, 0, 0, {0, -511, 0}, 0},
        {"view from 45N", 45000, 0, 0, 0, {0, -361, 361}, 0},
        {"south pole exact", 0, 0, -90000, 1, {0, -16352, 0}, 0},
        {"behind, exact", 0, 150000, 0, 1, {8176, 0, -14160}, 1},
    };
    for (const ProjectionRow &row : rows) {
        const ViewSnapshot view{0, row.centreLatitude, kRadius32};
        DiscPoint p{-99, -99, -99};
        EXPECT_EQ(LL2PEL(view, row.longitude, row.latitude, row.exact, p), row.hidden) << row.what;
        EXPECT_EQ(p.x, row.expected.x) << row.what;
        EXPECT_EQ(p.y, row.expected.y) << row.what;
        EXPECT_EQ(p.z, row.expected.z) << row.what;
    }
}

// Longitudes are taken relative to the view centre, so turning the globe and
// the point together changes nothing.
TEST(Projection, LL2PELFollowsTheCentreLongitude) {
    DiscPoint a, b;
    LL2PEL(ViewSnapshot{0, 20000, kRadius32}, 30000, 45000, 1, a);
    LL2PEL(ViewSnapshot{-100000, 20000, kRadius32}, -70000, 45000, 1, b);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// The hidden flag comes from the unrounded depth: a point just behind the
// limb is hidden even though its whole-pel depth rounds to 0.
TEST(Projection, HiddenFlagIsTakenBeforeRounding) {
    DiscPoint exact, pels;
    EXPECT_EQ(LL2PEL(ViewSnapshot{0, 0, kRadius32}, 90100, 80000, 1, exact), 1);
    EXPECT_LT(exact.z, 0);
    EXPECT_EQ(LL2PEL(ViewSnapshot{0, 0, kRadius32}, 90100, 80000, 0, pels), 1);
    EXPECT_EQ(pels.z, 0);
}

TEST(Projection, RoundingToPelsIsHalvesAwayFromZero) {
    const struct {
        int32_t exact, pels;
    } rows[] = {{16, 1}, {15, 0}, {-15, 0}, {-16, -1}, {0, 0}, {47, 1}, {48, 2}, {-48, -2}};
    for (const auto &row : rows)
        EXPECT_EQ(RoundToPels(row.exact), row.pels) << row.exact;
}

TEST(Projection, ProcessWideGeometryIsSnapshotted) {
    viewGeometry.centreLongitude = 10000;
    viewGeometry.centreLatitude = 20000;
    viewGeometry.radius32 = 640;
    const ViewSnapshot view = SnapshotView(viewGeometry);
    EXPECT_EQ(view.centreLongitude, 10000);
    EXPECT_EQ(view.centreLatitude, 20000);
    EXPECT_EQ(view.radius32, 640);
    DiscPoint p;
    EXPECT_EQ(LL2PEL(10000, 20000, 1, p), 0);
    // The view centre itself, short of the radius by the truncations of the tilt.
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 639);
    viewGeometry.centreLongitude = 0;
    viewGeometry.centreLatitude = 0;
    viewGeometry.radius32 = 0;
}

struct PelRow {
    const char *what;
    int32_t diameter;
    int32_t windowX, windowY;
    int status;
    int32_t longitude, latitude; // meaningful when status is 0
};

// Diameter 1023 in a 1023 x 1023 client window, view centre 0, 0 unless stated.
TEST(Projection, PEL2LLEdgeCases) {
    const PelRow rows[] = {
        {"corner of the square", 1023, 0, 0, kPelOffGlobe, 0, 0},
        {"right of the square", 1023, 1023, 5, kPelOutsideSquare, 0, 0},
        {"below the square", 1023, 5, -1, kPelOutsideSquare, 0, 0},
        {"east edge", 1023, 1022, 511, 0, 87478, 0},
        {"west edge", 1023, 0, 511, 0, -87478, 0},
        {"north edge", 1023, 511, 1022, 0, 0, 87478},
        {"south edge", 1023, 511, 0, 0, 0, -87478},
        {"centre", 1023, 511, 511, 0, 0, 0},
        {"no globe drawn", 0, 511, 511, kPelOffGlobe, 0, 0},
    };
    for (const PelRow &row : rows) {
        const GlobePlacement placement{0, 0, row.diameter, 1023, 1023};
        int32_t longitude = 12345, latitude = 54321;
        EXPECT_EQ(PEL2LL(placement, row.windowX, row.windowY, longitude, latitude), row.status)
            << row.what;
        if (row.status == 0) {
            EXPECT_EQ(longitude, row.longitude) << row.what;
            EXPECT_EQ(latitude, row.latitude) << row.what;
        } else {
            EXPECT_EQ(longitude, 12345) << row.what << ": outputs written on failure";
            EXPECT_EQ(latitude, 54321) << row.what << ": outputs written on failure";
        }
    }
}

TEST(Projection, PEL2LLCentrePelIsTheViewCentre) {
    const GlobePlacement placement{30000, 10000, 1023, 1023, 1023};
    int32_t longitude = 0, latitude = 0;
    ASSERT_EQ(PEL2LL(placement, 511, 511, longitude, latitude), 0);
    EXPECT_EQ(longitude, 10000);
    EXPECT_EQ(latitude, 30000);
}

// The globe's square is centred in the window, offsets truncating.
TEST(Projection, PEL2LLSquareIsCentredInTheWindow) {
    const GlobePlacement placement{0, 0, 399, 500, 400}; // offsets 50 and 0
    int32_t longitude = 0, latitude = 0;
    EXPECT_EQ(PEL2LL(placement, 49, 199, longitude, latitude), kPelOutsideSquare);
    EXPECT_EQ(PEL2LL(placement, 449, 199, longitude, latitude), kPelOutsideSquare);
    EXPECT_EQ(PEL2LL(placement, 249, 399, longitude, latitude), kPelOutsideSquare);
    ASSERT_EQ(PEL2LL(placement, 249, 199, longitude, latitude), 0);
    EXPECT_EQ(longitude, 0);
    EXPECT_EQ(latitude, 0);
    ASSERT_EQ(PEL2LL(placement, 50, 199, longitude, latitude), 0);
    EXPECT_LT(longitude, -80000);
}

// A diameter below 3 gives no radius to work with; it counts as no globe.
TEST(Projection, PEL2LLTinyDiameterIsNoGlobe) {
    for (int32_t diameter : {1, 2}) {
        int32_t longitude = 7, latitude = 7;
        EXPECT_EQ(PEL2LL(GlobePlacement{0, 0, diameter, 10, 10}, 4, 4, longitude, latitude),
                  kPelOffGlobe)
            << diameter;
        EXPECT_EQ(longitude, 7);
    }
}

// A tilted, turned view: the conversion must invert the projection to within
// the table steps, including points beyond the centre meridian's limb and
// across the date line.
TEST(Projection, PEL2LLInvertsLL2PEL) {
    const int32_t viewLatitudes[] = {0, 30000, -60000, 90000};
    const int32_t viewLongitudes[] = {0, 170000, -100000};
    for (int32_t viewLat : viewLatitudes) {
        for (int32_t viewLon : viewLongitudes) {
            const ViewSnapshot view{viewLon, viewLat, kRadius32};
            const GlobePlacement placement{viewLat, viewLon, 1023, 1023, 1023};
            for (int32_t lat = -80000; lat <= 80000; lat += 20000) {
                for (int32_t lon = -170000; lon <= 180000; lon += 25000) {
                    DiscPoint p;
                    if (LL2PEL(view, lon, lat, 0, p) != 0 || p.z < 60) continue;
                    int32_t gotLon = 0, gotLat = 0;
                    ASSERT_EQ(PEL2LL(placement, 511 + p.x, 511 + p.y, gotLon, gotLat), 0);
                    // Half a pel of rounding spans more angle toward the limb
                    // and more longitude toward the poles; add a few table steps.
                    const double slack = 0.5 * 57296.0 / p.z + 400;
                    EXPECT_NEAR(gotLat, lat, slack) << lon << " " << lat << " view " << viewLat;
                    int32_t dLon = gotLon - lon;
                    if (dLon > 180000) dLon -= 360000;
                    if (dLon < -180000) dLon += 360000;
                    EXPECT_LE(std::abs(dLon), slack / std::cos(lat * M_PI / 180000.0))
                        << lon << " " << lat << " view " << viewLat;
                    EXPECT_GE(gotLon, -180000);
                    EXPECT_LE(gotLon, 180000);
                }
            }
        }
    }
}

TEST(Projection, PEL2LLReadsTheSettings) {
    displaySettings.VIEWLAT = 30000;
    displaySettings.VIEWLON = 10000;
    displaySettings.DIAMETER = 1023;
    displaySettings.clientWidth = 1023;
    displaySettings.clientHeight = 1023;
    int32_t longitude = 0, latitude = 0;
    EXPECT_EQ(PEL2LL(511, 511, longitude, latitude), 0);
    EXPECT_EQ(longitude, 10000);
    EXPECT_EQ(latitude, 30000);
    displaySettings.DIAMETER = 0;
    EXPECT_EQ(PEL2LL(511, 511, longitude, latitude), kPelOffGlobe);
    displaySettings.VIEWLAT = 0;
    displaySettings.VIEWLON = 0;
    displaySettings.clientWidth = 0;
    displaySettings.clientHeight = 0;
}

TEST(Projection, LACOSIInterpolatesBetweenTableSteps) {
    // 0.5 exactly: table entry 500.
    EXPECT_EQ(LACOSI(500, 1000), LACOS(500));
    EXPECT_EQ(LACOSI(0, 16352), 90000);
    // Half way between steps 500 and 501.
    EXPECT_EQ(LACOSI(5005, 10000), (LACOS(500) + LACOS(501)) / 2);
    // A quarter of the way between steps 707 and 708.
    EXPECT_EQ(LACOSI(70725, 100000), (75 * LACOS(707) + 25 * LACOS(708)) / 100);
    // Near the top of the range it follows the true arc-cosine closely.
    for (int32_t a = 0; a <= 11600; a += 37) {
        const double exact = std::acos(a / 16352.0) * 180000.0 / M_PI;
        EXPECT_NEAR(LACOSI(a, 16352), exact, 30) << a;
    }
}

struct DistanceRow {
    const char *what;
    int32_t radius32;
    int32_t latitude1, longitude1, latitude2, longitude2;
    int32_t kilometres, miles;
};

TEST(Projection, LLDISTFigures) {
    const DistanceRow rows[] = {
        {"quarter of the equator", 16352, 0, 0, 0, 90000, 10001, 6215},
        {"half of the equator", 16352, 0, 0, 0, 180000, 20000, 12430},
        {"pole to pole", 16352, 90000, 0, -90000, 0, 20000, 12430},
        {"a point to itself", 16352, 51500, 0, 51500, 0, 0, 0},
        {"London to New York", 16352, 51500, 0, 40700, -74000, 5574, 3464},
        {"quarter of the equator, small globe", 640, 0, 0, 0, 90000, 10015, 6225},
    };
    for (const DistanceRow &row : rows) {
        for (int32_t start : {300, 11000, 16000}) { // any remembered square root
            SetSqrtStartValue(start);
            const ViewSnapshot view{0, 0, row.radius32};
            int32_t km = -1, miles = -1;
            EXPECT_EQ(LLDIST(view, row.latitude1, row.longitude1, row.latitude2, row.longitude2, km,
                             miles),
                      row.kilometres)
                << row.what << " start " << start;
            EXPECT_EQ(km, row.kilometres) << row.what << " start " << start;
            EXPECT_EQ(miles, row.miles) << row.what << " start " << start;
        }
    }
}

// Distances do not depend on the view centre beyond truncation.
TEST(Projection, LLDISTBarelyDependsOnTheView) {
    int32_t km0 = 0, km1 = 0, miles = 0;
    LLDIST(ViewSnapshot{0, 0, 16352}, 51500, 0, 40700, -74000, km0, miles);
    LLDIST(ViewSnapshot{-40000, 45000, 16352}, 51500, 0, 40700, -74000, km1, miles);
    EXPECT_NEAR(km0, km1, 30);
}

// With no drawn globe there is no radius to measure with: both distances are 0
// rather than a division by zero.
TEST(Projection, LLDISTWithoutAGlobeIsZero) {
    int32_t km = -1, miles = -1;
    EXPECT_EQ(LLDIST(ViewSnapshot{0, 0, 0}, 0, 0, 0, 90000, km, miles), 0);
    EXPECT_EQ(km, 0);
    EXPECT_EQ(miles, 0);
}

TEST(Projection, LLDISTUsesTheProcessWideGeometry) {
    viewGeometry.radius32 = 16352;
    int32_t km = 0, miles = 0;
    EXPECT_EQ(LLDIST(0, 0, 0, 90000, km, miles), 10001);
    EXPECT_EQ(miles, 6215);
    viewGeometry.radius32 = 0;
}

} // namespace
