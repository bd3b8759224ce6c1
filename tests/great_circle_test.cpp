// Great-circle segments, checked on the pels they draw on an overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "diag/diag_print.h"
#include "geometry/fixed_trig.h"
#include "geometry/great_circle.h"
#include "geometry/projection.h"
#include "model/display_settings.h"
#include "platform/bitmap.h"
#include "platform/standard_colours.h"

namespace {

using Pel = std::pair<int32_t, int32_t>;

constexpr int32_t kR = 511;               // drawn radius in pels
constexpr int32_t kDiameter = 2 * kR + 1; // 1023
constexpr int32_t kRadius32 = 32 * kR;    // 16352
constexpr ViewSnapshot kView{0, 0, kRadius32};

// The rounded scaled radius the overlay pass passes.
int32_t SphereRadius(int32_t r) {
    return LSQRT(r * (r + 1) * 1024);
}

// An overlay as the surfaces make it: pale gray ground, drawing in dark red.
struct Overlay {
    Bitmap bm;
    explicit Overlay(int32_t diameter = kDiameter) {
        EXPECT_EQ(BitmapCreate(bm, diameter, diameter), kBitmapDone);
        BitmapSetColour(bm, COLOUR_PALEGRAY);
        BitmapMove(bm, 0, 0);
        BitmapBox(bm, diameter - 1, diameter - 1);
        BitmapSetColour(bm, COLOUR_DARKRED);
    }
    std::set<Pel> Drawn() const {
        std::set<Pel> drawn;
        for (int32_t y = 0; y < bm.height; y++)
            for (int32_t x = 0; x < bm.width; x++)
                if (BitmapPel(bm, x, y) != StandardColourIndex(COLOUR_PALEGRAY))
                    drawn.insert({x, y});
        return drawn;
    }
};

// A place as (latitude, longitude) in millidegrees.
struct Place {
    int32_t latitude, longitude;
};

// Draws the segment between two places the way the overlay pass does.
void DrawBetween(Overlay &overlay, const ViewSnapshot &view, Place a, Place b, int32_t r = kR) {
    DiscPoint p1, p2;
    LL2PEL(view, a.longitude, a.latitude, 1, p1);
    LL2PEL(view, b.longitude, b.latitude, 1, p2);
    DrawSegment(overlay.bm, view, p1, p2, (a.longitude + b.longitude) / 2,
                (a.latitude + b.latitude) / 2, r, SphereRadius(r));
}

// True when the pels form one chain in which every step moves at most one pel
// each way: the dots leave no gaps.
bool IsConnected(const std::set<Pel> &pels) {
    if (pels.empty()) return true;
    std::set<Pel> reached{*pels.begin()}, frontier{*pels.begin()};
    while (!frontier.empty()) {
        std::set<Pel> next;
        for (const Pel &p : frontier)
            for (int dx = -1; dx <= 1; dx++)
                for (int dy = -1; dy <= 1; dy++) {
                    const Pel q{p.first + dx, p.second + dy};
                    if (pels.count(q) && !reached.count(q)) {
                        reached.insert(q);
                        next.insert(q);
                    }
                }
        frontier = std::move(next);
    }
    return reached.size() == pels.size();
}

// The pels (x, kR) for x in from..to: a run along the middle row.
std::set<Pel> MiddleRow(int32_t from, int32_t to) {
    std::set<Pel> run;
    for (int32_t x = from; x <= to; x++)
        run.insert({x, kR});
    return run;
}

// True when `drawn` is the run of the middle row from `first` to `last`. The
// west limb's dot lands on x = 0 or, when the square root of its length comes
// out one high, on x = 1: left of the centre, dots can fall one pel inward.
bool IsMiddleRun(const std::set<Pel> &drawn, int32_t first, int32_t last) {
    if (first == 0 && drawn == MiddleRow(1, last)) return true;
    return drawn == MiddleRow(first, last);
}

// The pels of `drawn` with x in from..to.
std::set<Pel> Columns(const std::set<Pel> &drawn, int32_t from, int32_t to) {
    std::set<Pel> part;
    for (const Pel &p : drawn)
        if (p.first >= from && p.first <= to) part.insert(p);
    return part;
}

TEST(GreatCircle, SubChordCounts) {
    const int32_t R = 16368;
    const struct {
        const char *what;
        int32_t chord, n;
    } rows[] = {
        {"no chord", 0, 1},
        {"just under a third of the radius", R / 3 - 1, 1},
        {"a third of the radius (1 rounds up to 2)", R / 3 + 1, 2},
        {"90 degrees apart", static_cast<int32_t>(R * std::sqrt(2.0)), 4},
        {"120 degrees apart", static_cast<int32_t>(R * std::sqrt(3.0)), 6},
        {"opposite ends", 2 * R, 6},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SubChordCount(row.chord, R), row.n) << row.what;

    // The same for ends projected as the overlay pass does.
    DiscPoint a, b, c;
    LL2PEL(kView, 0, 0, 1, a);
    LL2PEL(kView, 90000, 0, 1, b);
    LL2PEL(kView, 180000, 0, 1, c);
    const int32_t rPrime = SphereRadius(kR);
    auto chord = [](DiscPoint p, DiscPoint q) {
        return static_cast<int32_t>(std::lround(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z)));
    };
    EXPECT_EQ(SubChordCount(chord(a, b), rPrime), 4);
    EXPECT_EQ(SubChordCount(chord(a, c), rPrime), 6);
}

// Identical ends: the only chord point is the first end itself, which is
// skipped, so nothing at all is drawn, visible or not.
TEST(GreatCircle, IdenticalEndsDrawNothing) {
    const Place places[] = {{0, 0}, {45000, 30000}, {-89000, 100000}, {0, 90000}, {0, 180000}};
    for (const Place &place : places) {
        Overlay overlay;
        DrawBetween(overlay, kView, place, place);
        EXPECT_TRUE(overlay.Drawn().empty()) << place.latitude << " " << place.longitude;
    }
}

// Opposite ends on the equator: the chord runs through the centre, so the path
// takes the fallback point (longitude 90000) and follows the equator from the
// centre of the disc to its east limb; the far half is hidden. The limb dot
// itself lands one pel beyond the bitmap (the rounded radius is 511.5 pels)
// and is clipped.
TEST(GreatCircle, OppositeEndsPassThroughTheFallback) {
    Overlay overlay;
    DrawBetween(overlay, kView, {0, 0}, {0, 180000});
    EXPECT_EQ(overlay.Drawn(), MiddleRow(kR, 2 * kR));

    // The same ends with the fallback on the other side go west.
    Overlay west;
    DiscPoint p1, p2;
    LL2PEL(kView, 0, 0, 1, p1);
    LL2PEL(kView, 180000, 0, 1, p2);
    DrawSegment(west.bm, kView, p1, p2, -90000, 0, kR, SphereRadius(kR));
    EXPECT_TRUE(IsMiddleRun(west.Drawn(), 0, kR));
}

struct LimbRow {
    const char *what;
    Place from, to;
    int32_t firstX, lastX; // the run of the middle row drawn
};

// Segments along the equator that cross the limb: the dots stop at the limb
// (or begin there) and the hidden part draws nothing.
TEST(GreatCircle, SegmentsStopAtTheLimb) {
    const LimbRow rows[] = {
        {"east, leaving the view", {0, 45000}, {0, 135000}, kR + 362, 2 * kR},
        {"east, entering the view", {0, 135000}, {0, 45000}, kR + 362, 2 * kR},
        {"west, leaving the view", {0, -30000}, {0, -120000}, 0, kR - 255},
        {"wholly hidden", {0, 100000}, {0, -170000}, 1, 0},
    };
    for (const LimbRow &row : rows) {
        Overlay overlay;
        DrawBetween(overlay, kView, row.from, row.to);
        EXPECT_TRUE(IsMiddleRun(overlay.Drawn(), row.firstX, row.lastX)) << row.what;
    }
}

// A track that goes round behind the globe: the first segment stops at the
// east limb, the second comes back into view at the west limb.
TEST(GreatCircle, DotsResumeWhereTheArcComesBackIntoView) {
    Overlay overlay;
    DrawBetween(overlay, kView, {0, 45000}, {0, 180000});
    DrawBetween(overlay, kView, {0, 180000}, {0, -45000});
    const std::set<Pel> drawn = overlay.Drawn();
    EXPECT_TRUE(IsMiddleRun(Columns(drawn, kR, 2 * kR), kR + 362, 2 * kR));
    EXPECT_TRUE(IsMiddleRun(Columns(drawn, 0, kR - 1), 0, kR - 361));
}

// Over the pole in a tilted view: a meridian arc from 30N 20E over the north
// pole to 30N 160W. With the view centred at 40N the pole is in view and
// everything between the near end and the limb is drawn as one gapless trail
// inside the disc.
TEST(GreatCircle, TiltedViewArcIsGaplessInsideTheDisc) {
    const ViewSnapshot view{20000, 40000, kRadius32};
    Overlay overlay;
    DrawBetween(overlay, view, {30000, 20000}, {30000, -160000});
    const std::set<Pel> drawn = overlay.Drawn();
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(IsConnected(drawn));
    for (const Pel &p : drawn) {
        const int32_t dx = p.first - kR, dy = p.second - kR;
        EXPECT_LE(dx * dx + dy * dy, (kR + 1) * (kR + 1)) << dx << " " << dy;
        EXPECT_EQ(p.first, kR) << "the centre meridian is a vertical line";
    }
    DiscPoint nearEnd;
    LL2PEL(view, 20000, 30000, 0, nearEnd);
    EXPECT_TRUE(drawn.count({kR, kR + nearEnd.y}) || drawn.count({kR, kR + nearEnd.y + 1}));
    EXPECT_EQ(drawn.rbegin()->second, 2 * kR) << "the trail reaches the limb beyond the pole";
}

// A short segment (chord under a third of the radius) is one sub-chord walked
// in steps under a pel: a gapless trail between the ends' pels.
TEST(GreatCircle, ShortSegmentIsAGaplessTrail) {
    const struct {
        Place from, to;
        int32_t r;
    } rows[] = {
        {{10000, 10000}, {20000, 25000}, kR},
        {{-5000, -40000}, {-12000, -31000}, kR},
        {{0, 0}, {15000, 0}, 100},
        {{50000, 60000}, {52000, 61000}, 40},
    };
    for (const auto &row : rows) {
        const ViewSnapshot view{0, 0, 32 * row.r};
        Overlay overlay(2 * row.r + 1);
        DrawBetween(overlay, view, row.from, row.to, row.r);
        const std::set<Pel> drawn = overlay.Drawn();
        ASSERT_FALSE(drawn.empty());
        EXPECT_TRUE(IsConnected(drawn)) << row.from.latitude << " " << row.from.longitude;
        // The ends' pels, placed with LL2PEL's rounding, are within a pel of the trail.
        for (const Place &end : {row.from, row.to}) {
            DiscPoint p;
            LL2PEL(view, end.longitude, end.latitude, 0, p);
            bool near = false;
            for (const Pel &q : drawn)
                near = near || (std::abs(q.first - (row.r + p.x)) <= 1 &&
                                std::abs(q.second - (row.r + p.y)) <= 1);
            EXPECT_TRUE(near) << end.latitude << " " << end.longitude;
        }
    }
}

// Dots left of the centre use the same rounding as those right of it, so they
// can fall one pel nearer the centre than LL2PEL puts the same point.
TEST(GreatCircle, DotsLeftOfCentreMayFallOnePelInward) {
    DiscPoint p;
    LL2PEL(kView, -30000, -45000, 0, p);
    ASSERT_EQ(p.x, -181);
    ASSERT_EQ(p.y, -361);
    Overlay overlay;
    // Toward the centre, so the trail never reaches x = -181 on its own.
    DrawBetween(overlay, kView, {-45000, -30000}, {-45000, -29000});
    const std::set<Pel> drawn = overlay.Drawn();
    EXPECT_TRUE(drawn.count({kR - 180, kR - 361}));
    EXPECT_FALSE(drawn.count({kR - 181, kR - 361}));
    for (const Pel &q : drawn)
        EXPECT_GE(q.first, kR - 180);
}

// A walk through the very centre has a point with no direction: it is skipped
// and, with DIAG on, reported.
TEST(GreatCircle, ZeroLengthPointIsSkippedAndReported) {
    SetDiagEcho(true);
    for (bool diag : {false, true}) {
        testing::internal::CaptureStderr();
        Overlay overlay;
        const DiscPoint centre{0, 0, 0};
        DrawSegment(overlay.bm, kView, centre, centre, 0, 0, kR, SphereRadius(kR), diag);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("Invalid LEN in segment") != std::string::npos, diag) << err;
        // The rest of the walk, out to the fallback point (0, 0), is the centre pel.
        EXPECT_EQ(overlay.Drawn(), (std::set<Pel>{{kR, kR}}));
    }
    SetDiagEcho(false);
}

TEST(GreatCircle, NoRadiusDrawsNothing) {
    Overlay overlay(11);
    DiscPoint a{0, 0, 160}, b{160, 0, 0};
    DrawSegment(overlay.bm, ViewSnapshot{0, 0, 160}, a, b, 45000, 0, 5, 0);
    EXPECT_TRUE(overlay.Drawn().empty());
}

} // namespace
