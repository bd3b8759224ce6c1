// Integer sine, cosine, arc-cosine, square root and random sequence.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/fixed_trig.h"

namespace {

// One argument and its expected result, shared by the table-driven tests below.
struct Row {
    int32_t argument;
    int32_t result;
};

// The arguments are tenths of a degree and the results are scaled by 1000: 300 gives 500, 450
// gives 707, and every entry from 895 to 900 is 1000.
TEST(FixedTrig, SineTableTellingRows) {
    Row rows[] = {{0, 0},     {1, 2},     {2, 3},      {8, 14},     {300, 500},
                  {450, 707}, {600, 866}, {895, 1000}, {899, 1000}, {900, 1000}};
    for (const Row &r : rows)
        EXPECT_EQ(SineTableEntry(r.argument), r.result) << r.argument;
    for (int i = 895; i <= 900; i++)
        EXPECT_EQ(SineTableEntry(i), 1000);
}

// Each entry is half the angle, in thousandths of a degree: 500 gives 30000, and LACOS(500) below
// is 60000.
TEST(FixedTrig, ArcCosTableTellingRows) {
    Row rows[] = {{0, 45000},   {1, 44971},  {500, 30000}, {707, 22504},
                  {866, 15001}, {999, 1281}, {1000, 0}};
    for (const Row &r : rows)
        EXPECT_EQ(ArcCosTableEntry(r.argument), r.result) << r.argument;
}

// The arguments are thousandths of a degree, truncated to tenths for the lookup. 150 reads entry
// 1, which is 2, and 99 reads entry 0. Negative angles and angles past 180000 give the mirrored
// signs, as 210000 giving -500 shows.
TEST(FixedTrig, Sine) {
    Row rows[] = {{90000, 1000}, {-90000, -1000}, {180000, 0},     {360000, 0},    {-360000, 0},
                  {150, 2},      {-150, -2},      {30000, 500},    {-30000, -500}, {210000, -500},
                  {99, 0},       {-99, 0},        {270000, -1000}, {-270000, 1000}};
    for (const Row &r : rows)
        EXPECT_EQ(LSIN(r.argument), r.result) << r.argument;
}

TEST(FixedTrig, Cosine) {
    Row rows[] = {{0, 1000},    {360000, 1000}, {180000, -1000}, {-180000, -1000},
                  {90000, 0},   {99, 1000},     {-99, 1000},     {45000, 707},
                  {60000, 500}, {108000, -309}, {-108000, -309}, {300000, 500}};
    for (const Row &r : rows)
        EXPECT_EQ(LCOS(r.argument), r.result) << r.argument;
}

// Sine and cosine agree with floating point to within one table step everywhere.
TEST(FixedTrig, SineAndCosineFollowTheCircle) {
    // The reference angle is truncated to a tenth of a degree by the integer division a / 100,
    // matching the lookup, so only table rounding remains within half a unit.
    for (int32_t a = -360000; a <= 360000; a += 700) {
        double radians = (a / 100) * 0.1 * M_PI / 180.0; // truncated to 0.1 degree
        EXPECT_NEAR(LSIN(a), 1000.0 * std::sin(radians), 0.5 + 1e-9) << a;
        EXPECT_NEAR(LCOS(a), 1000.0 * std::cos(radians), 0.5 + 1e-9) << a;
    }
}

// One test holds all of LACOS's complaint behaviour: the complaint is
// process-wide and made once per run.
TEST(FixedTrig, ArcCosine) {
    // Out-of-range arguments (±1001 and INT32_MIN) return 0, and only the first, 1001, is latched.
    // Reporting with false returns true and clears the latch. After that, -7777 still returns 0
    // but latches nothing. Over -1000..1000 every result is even and lies within 0..180000.
    int32_t pending = 0;
    EXPECT_FALSE(PendingArcCosComplaint(pending));
    EXPECT_FALSE(ReportArcCosComplaint(true)) << "nothing to report yet";
    Row rows[] = {{0, 90000},  {1000, 0}, {-1000, 180000}, {500, 60000},  {1, 89942},
                  {-1, 90058}, {1001, 0}, {-1001, 0},      {INT32_MIN, 0}};
    for (const Row &r : rows)
        EXPECT_EQ(LACOS(r.argument), r.result) << r.argument;
    // The first bad argument is latched until reported; reporting without DIAG
    // spends it as well, and no later argument is latched.
    ASSERT_TRUE(PendingArcCosComplaint(pending));
    EXPECT_EQ(pending, 1001);
    EXPECT_TRUE(ReportArcCosComplaint(false));
    EXPECT_FALSE(PendingArcCosComplaint(pending));
    EXPECT_EQ(LACOS(-7777), 0);
    EXPECT_FALSE(PendingArcCosComplaint(pending));
    EXPECT_FALSE(ReportArcCosComplaint(true));
    for (int32_t v = -1000; v <= 1000; v++) {
        int32_t angle = LACOS(v);
        EXPECT_EQ(angle % 2, 0);
        EXPECT_GE(angle, 0);
        EXPECT_LE(angle, 180000);
    }
}

// Zero and negative arguments give 0, and 1 to 8 give their floor roots, all without changing the
// start value. The start value is reset before each exact-square call because a call may change
// it.
TEST(FixedTrig, SquareRootSmallAndExact) {
    SetSqrtStartValue(300);
    Row rows[] = {{0, 0}, {-7, 0}, {INT32_MIN, 0}, {1, 1}, {3, 1}, {4, 2}, {8, 2}};
    for (const Row &r : rows)
        EXPECT_EQ(LSQRT(r.argument), r.result) << r.argument;
    EXPECT_EQ(SqrtStartValue(), 300) << "small arguments must not touch the start value";

    for (int32_t start : {1, 2, 3, 300, 16000, 46340}) {
        SetSqrtStartValue(start);
        EXPECT_EQ(LSQRT(9), 3) << "start " << start;
        SetSqrtStartValue(start);
        EXPECT_EQ(LSQRT(1000000), 1000) << "start " << start;
    }
}

// For 15 the result depends on the start: 3 from a start of 4, but 4 from a start of 3. The start
// value is 4 afterwards, the root just returned.
TEST(FixedTrig, SquareRootDependsOnStartValue) {
    SetSqrtStartValue(4);
    EXPECT_EQ(LSQRT(15), 3);
    SetSqrtStartValue(3);
    EXPECT_EQ(LSQRT(15), 4);
    EXPECT_EQ(SqrtStartValue(), 4);
}

TEST(FixedTrig, SquareRootWithinOneOverCallerRange) {
    SetSqrtStartValue(300);
    // n grows by about a quarter each step, from 9 up to 270000000; every root must be within 1 of
    // the exact one.
    for (int64_t n = 9; n <= 270000000; n = n * 5 / 4 + 7) {
        int32_t root = LSQRT(static_cast<int32_t>(n));
        double exact = std::sqrt(static_cast<double>(n));
        EXPECT_LE(std::fabs(root - exact), 1.0) << n;
    }
    EXPECT_LE(std::fabs(LSQRT(INT32_MAX) - std::sqrt(double(INT32_MAX))), 1.0);
}

// After seeding, each call moves the state to the next listed value and returns that state modulo
// n. With n = 1 the result is 0, yet the state still advances.
TEST(FixedTrig, RandomSequence) {
    SetRandomState(621476127u);
    const uint32_t states[] = {2497183892u, 2913402757u, 1330051010u, 2135154907u};
    for (uint32_t expected : states) {
        uint32_t r = LRAND(221);
        EXPECT_EQ(RandomState(), expected);
        EXPECT_EQ(r, expected % 221);
    }
    uint32_t before = RandomState();
    EXPECT_EQ(LRAND(1), 0u);
    EXPECT_NE(RandomState(), before) << "the state advances also for n = 1";
}

} // namespace
