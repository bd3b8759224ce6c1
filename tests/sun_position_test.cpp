// Tests of the sub-solar point: the reference moments, time-zone handling, the
// Sun's tables and moments outside the model year; and of the clocks, which
// follow the program's time zone, never the machine's. Most tests inject a
// fixed universal clock; those about the machine's zone read the real one.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "geometry/sun_position.h"
#include "platform/no_value.h"
#include "support/diag_capture.h"
#include "support/render_process.h"

namespace {

// Seconds since 1970-01-01 00:00:00 UT of a Gregorian date and time.
constexpr int64_t UtcSeconds(int y, int m, int d, int hh, int mm = 0, int ss = 0) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + hh * 3600 + mm * 60 + ss;
}
static_assert(UtcSeconds(1990, 1, 1, 0) == kSunYearStart);

int64_t fixedUniversal = 0;
int64_t FixedClock() {
    return fixedUniversal;
}

// Makes the clock read a fixed universal time, and restores the system clock.
class SunPosition : public testing::Test {
  protected:
    void SetUp() override {
        fixedUniversal = 0;
        SetUniversalClock(&FixedClock);
    }
    void TearDown() override { SetUniversalClock(nullptr); }

    // Sets the clock to universal time `moment` and runs SUNPOS for the zone
    // of the three offsets.
    static void SunAt(int64_t moment, int32_t gmtOffset, int32_t dayOffset, int32_t userOffset,
                      int32_t &latitude, int32_t &longitude, bool diag = false) {
        fixedUniversal = moment;
        SUNPOS(ZoneTimeOf(gmtOffset, dayOffset, userOffset), diag, latitude, longitude);
    }
};

struct ReferenceMoment {
    int64_t moment;
    int32_t day, second, eot, sinceNoon, latitude, longitude;
};

constexpr ReferenceMoment kReferenceMoments[] = {
    {UtcSeconds(1990, 1, 1, 0), 0, 0, -197, 43003, -23050, -179179},
    {UtcSeconds(1990, 1, 1, 12), 0, 43200, -211, -211, -23009, 879},
    {UtcSeconds(2000, 6, 21, 12), 172, 6750, -108, -108, 23443, 450},
    {UtcSeconds(1995, 3, 21, 0), 78, 68175, -448, 42752, -35, -178133},
    {UtcSeconds(2024, 11, 3, 12), 307, 22950, 985, 985, -15300, -4104},
    {UtcSeconds(2024, 12, 21, 18), 355, 44550, 90, 21690, -23433, -90375},
};

TEST_F(SunPosition, ReferenceMomentsStepByStep) {
    for (const ReferenceMoment &row : kReferenceMoments) {
        SCOPED_TRACE(row.moment);
        const SolarTime solar = SolarTimeAt(row.moment);
        EXPECT_EQ(solar.day, row.day);
        EXPECT_EQ(solar.second, row.second);
        EXPECT_EQ(solar.eot, row.eot);
        EXPECT_EQ(solar.sinceNoon, row.sinceNoon);
        EXPECT_EQ(SunLatitude(solar), row.latitude);
        EXPECT_EQ(SunLongitude(solar.sinceNoon), row.longitude);
    }
}

TEST_F(SunPosition, ReferenceMomentsThroughTheClockInSeveralZones) {
    struct Zone {
        int32_t gmtOffset, dayOffset;
    };
    const Zone zones[] = {{0, 0}, {3600, 0}, {3600, 3600}, {-18000, 3600}, {34200, 1800}};
    for (const ReferenceMoment &row : kReferenceMoments) {
        for (const Zone &zone : zones) {
            SCOPED_TRACE(testing::Message()
                         << row.moment << " zone " << zone.gmtOffset << "+" << zone.dayOffset);
            int32_t latitude = 0;
            int32_t longitude = 0;
            SunAt(row.moment, zone.gmtOffset, zone.dayOffset, 0, latitude, longitude);
            EXPECT_EQ(latitude, row.latitude);
            EXPECT_EQ(longitude, row.longitude);
        }
    }
}

TEST_F(SunPosition, UserOffsetOfAnHourShowsTheSunFifteenDegreesFurtherWest) {
    const int64_t moment = UtcSeconds(2024, 11, 3, 12);
    int32_t latitude = 0;
    int32_t now = 0;
    int32_t hourLater = 0;
    SunAt(moment, -18000, 3600, 0, latitude, now);
    SunAt(moment, -18000, 3600, 3600, latitude, hourLater);
    EXPECT_EQ(now, -4104);
    EXPECT_EQ(hourLater, -19104);
    EXPECT_EQ(hourLater, now - 15000);
}

TEST_F(SunPosition, ApparentMidnightAtGreenwichIsLongitudeMinus180) {
    // 1990-01-01 00:03:17 UT: the equation of time -197 s makes it apparent midnight.
    const int64_t moment = UtcSeconds(1990, 1, 1, 0, 3, 17);
    EXPECT_EQ(SolarTimeAt(moment).sinceNoon, 43200);
    int32_t latitude = 0;
    int32_t longitude = 0;
    SunAt(moment, 7200, 0, 0, latitude, longitude);
    EXPECT_EQ(longitude, -180000);
    // One second either side: just short of midnight and just past it.
    SunAt(moment - 1, 7200, 0, 0, latitude, longitude);
    EXPECT_EQ(longitude, -179995);
    SunAt(moment + 1, 7200, 0, 0, latitude, longitude);
    EXPECT_EQ(longitude, 179995);
}

TEST_F(SunPosition, NoTimeZoneGivesNoValue) {
    fixedUniversal = UtcSeconds(2024, 11, 3, 12);
    for (int32_t userOffset : {0, 3600}) {
        int32_t latitude = 1;
        int32_t longitude = 1;
        SUNPOS(ZoneTimeOf(NO_VALUE, NO_VALUE, userOffset), false, latitude, longitude);
        EXPECT_EQ(latitude, NO_VALUE);
        EXPECT_EQ(longitude, NO_VALUE);
    }
}

TEST(ZoneTime, OfTheSettingsValues) {
    const struct {
        int32_t gmt, day, user;
        bool known;
        int32_t zoneOffset;
        bool daylightSaving;
        int32_t timeBasis;
    } rows[] = {
        {3600, 0, 0, true, 3600, false, 3600},
        {3600, 3600, 0, true, 7200, true, 7200},
        {-18000, 3600, 3600, true, -14400, true, -18000},
        {0, 0, -31622400, true, 0, false, 31622400},
        {NO_VALUE, NO_VALUE, 0, false, 0, false, 0}, // NO_VALUE twice wraps to 0
        {NO_VALUE, NO_VALUE, 3600, false, 0, false, -3600},
        {3600, NO_VALUE, 0, false, 0, false, INT32_MIN + 3600},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.gmt << " " << row.day << " " << row.user);
        const ZoneTime zone = ZoneTimeOf(row.gmt, row.day, row.user);
        EXPECT_EQ(zone.known, row.known);
        EXPECT_EQ(zone.zoneOffset, row.zoneOffset);
        EXPECT_EQ(zone.daylightSaving, row.daylightSaving);
        EXPECT_EQ(zone.timeBasis, row.timeBasis);
    }
}

// The local clock is universal time plus the zone's own offset.
TEST_F(SunPosition, LocalClockIsUniversalTimePlusTheZonesOffset) {
    fixedUniversal = UtcSeconds(2024, 12, 1, 21, 22);
    EXPECT_EQ(ReadLocalClock(ZoneTimeOf(3600, 0, 0)), fixedUniversal + 3600);
    EXPECT_EQ(ReadLocalClock(ZoneTimeOf(-18000, 3600, 7200)), fixedUniversal - 14400);
    EXPECT_EQ(ReadLocalClock(ZoneTimeOf(NO_VALUE, NO_VALUE, 0)), fixedUniversal);
}

TEST_F(SunPosition, DiagTracesDaylightSavingEquationOfTimeAndNoon) {
    const std::string savedQueueName = DiagQueueName();
    SetDiagQueueName(kNoDiagQueue);
    SetDiagEcho(true);
    int32_t latitude = 0;
    int32_t longitude = 0;

    testing::internal::CaptureStderr();
    SunAt(UtcSeconds(2024, 11, 3, 12), 3600, 3600, 0, latitude, longitude, true);
    SunAt(UtcSeconds(2024, 12, 21, 18), 3600, 0, 0, latitude, longitude, true);
    const std::string withDiag = testing::internal::GetCapturedStderr();

    testing::internal::CaptureStderr();
    SunAt(UtcSeconds(2024, 11, 3, 12), 3600, 3600, 0, latitude, longitude, false);
    const std::string withoutDiag = testing::internal::GetCapturedStderr();

    SetDiagEcho(false);
    SetDiagQueueName(savedQueueName);
    EXPECT_EQ(withDiag, "Daylight savings in effect\n"
                        "Interpolated EOT: 985\n"
                        "Seconds since apparent solar noon: 985\n"
                        "Interpolated EOT: 90\n"
                        "Seconds since apparent solar noon: 21690\n");
    EXPECT_EQ(withoutDiag, "");
}

// Moments before the model year wrap into it (the year position is a
// non-negative remainder): the same day, second, equation of time and
// declination as a whole number of model years later, and never a day outside
// the tables. Also moments far beyond 32-bit seconds.
TEST_F(SunPosition, MomentsOutsideTheFirstYearWrapIntoTheTables) {
    struct WrapCase {
        int64_t moment;
        int32_t day, second; // -1: only the range is checked
    };
    const WrapCase cases[] = {
        {UtcSeconds(1989, 12, 31, 12), 364, 64125},
        {kSunYearStart - 1, 365, 20924},
        {0, -1, -1},
        {-1, -1, -1},
        {INT32_MIN, -1, -1},
        {-1000000000000, -1, -1},
        {UtcSeconds(2100, 1, 1, 0), -1, -1},
        {1000000000000, -1, -1},
    };
    for (const WrapCase &c : cases) {
        SCOPED_TRACE(c.moment);
        const SolarTime solar = SolarTimeAt(c.moment);
        EXPECT_GE(solar.day, 0);
        EXPECT_LE(solar.day, 365);
        EXPECT_GE(solar.second, 0);
        EXPECT_LT(solar.second, 86400);
        EXPECT_GT(solar.sinceNoon, -43200);
        EXPECT_LE(solar.sinceNoon, 43200);
        if (c.day >= 0) {
            EXPECT_EQ(solar.day, c.day);
            EXPECT_EQ(solar.second, c.second);
        }
        // The same position in the model year, ten model years on.
        const SolarTime later = SolarTimeAt(c.moment + 10 * kSunYearSeconds);
        EXPECT_EQ(later.day, solar.day);
        EXPECT_EQ(later.second, solar.second);
        EXPECT_EQ(later.eot, solar.eot);
        EXPECT_EQ(SunLatitude(later), SunLatitude(solar));
    }

    // Through the clock: the most negative user offset reaches back before 1990.
    int32_t latitude = 0;
    int32_t longitude = 0;
    SunAt(UtcSeconds(1990, 1, 1, 0) + 1000, 0, 0, -31622400, latitude, longitude);
    const SolarTime solar = SolarTimeAt(UtcSeconds(1990, 1, 1, 0) + 1000 - 31622400);
    EXPECT_EQ(latitude, SunLatitude(solar));
    EXPECT_EQ(longitude, SunLongitude(solar.sinceNoon));
}

TEST(SunTables, EquationOfTimeTellingEntries) {
    const struct {
        int day, seconds;
    } entries[] = {{0, -197},  {1, -225},  {41, -855},  {42, -855},
                   {306, 985}, {307, 985}, {365, -190}, {366, -219}};
    for (const auto &e : entries)
        EXPECT_EQ(kEquationOfTime[e.day], e.seconds) << "day " << e.day;

    std::vector<int> signChangesAfter;
    for (int day = 0; day < kSunTableDays; day++) {
        const int32_t value = kEquationOfTime[day];
        if (day != 41 && day != 42) {
            EXPECT_GT(value, -855) << "day " << day;
        }
        if (day != 306 && day != 307) {
            EXPECT_LT(value, 985) << "day " << day;
        }
        EXPECT_NE(value, 0) << "day " << day;
        if (day + 1 < kSunTableDays && (value < 0) != (kEquationOfTime[day + 1] < 0))
            signChangesAfter.push_back(day);
    }
    EXPECT_EQ(signChangesAfter, (std::vector<int>{104, 163, 243, 358}));
}

TEST(SunTables, DeclinationTellingEntries) {
    const struct {
        int day, millidegrees;
    } entries[] = {{0, -23050},   {1, -22967},   {78, -350},    {79, 50},
                   {172, 23443},  {265, 117},    {266, -283},   {354, -23433},
                   {355, -23433}, {356, -23433}, {357, -23433}, {366, -22983}};
    for (const auto &e : entries)
        EXPECT_EQ(kSunDeclination[e.day], e.millidegrees) << "day " << e.day;

    std::vector<int> signChangesAfter;
    for (int day = 0; day < kSunTableDays; day++) {
        const int32_t value = kSunDeclination[day];
        if (day != 172) {
            EXPECT_LT(value, 23443) << "day " << day;
            // Whole minutes of arc, rounded to the nearest millidegree.
            const int32_t minutes = (value * 60 + (value < 0 ? -500 : 500)) / 1000;
            const int32_t whole = (minutes * 1000 + (minutes < 0 ? -30 : 30)) / 60;
            EXPECT_EQ(value, whole) << "day " << day;
        }
        if (day < 354 || day > 357) {
            EXPECT_GT(value, -23433) << "day " << day;
        }
        if (day + 1 < kSunTableDays && (value < 0) != (kSunDeclination[day + 1] < 0))
            signChangesAfter.push_back(day);
    }
    EXPECT_EQ(signChangesAfter, (std::vector<int>{78, 265}));
}

// The difference of two longitudes in millidegrees, across the date line.
int32_t LongitudeApart(int32_t a, int32_t b) {
    int32_t d = std::abs(a - b) % 360000;
    return d > 180000 ? 360000 - d : d;
}

// The machine's zone plays no part: whatever TZ says, a stated zone's Sun is
// the Sun of the real moment (the system clock), and its local clock is the
// real time plus the stated offsets. The zone is set for the test and restored.
TEST(LocalClock, TheMachinesZoneDoesNotEnter) {
    const char *previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    SetUniversalClock(nullptr);

    const char *machineZones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<+0530>-5:30",
                                  "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "EST5EDT,M3.2.0,M11.1.0"};
    const ZoneTime cet = ZoneTimeOf(3600, 0, 0);
    for (const char *tz : machineZones) {
        SCOPED_TRACE(tz);
        setenv("TZ", tz, 1);
        tzset();
        const int64_t before = time(nullptr);
        const int64_t local = ReadLocalClock(cet);
        int32_t latitude = 0, longitude = 0;
        SUNPOS(cet, false, latitude, longitude);
        const int64_t after = time(nullptr);
        EXPECT_GE(local, before + 3600);
        EXPECT_LE(local, after + 3600);
        // The Sun of the real moment, which moves 4.2 millidegrees a second.
        const SolarTime real = SolarTimeAt(before);
        EXPECT_LE(LongitudeApart(longitude, SunLongitude(real.sinceNoon)),
                  static_cast<int32_t>(5 * (after - before + 1)));
    }

    if (previous != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The same through the real program: terrova-render told "+1:00 +0:00 CET"
// reports the same sub-solar longitude on a machine in any zone.
TEST(LocalClock, RendererShowsTheSameSunInEveryMachineZone) {
    const char *machineZones[] = {"UTC0", "CET-1", "CET-1CEST,M3.5.0,M10.5.0/3", "<+0530>-5:30",
                                  "PST8PDT,M3.2.0,M11.1.0"};
    std::vector<double> longitudes;
    for (const char *tz : machineZones) {
        SCOPED_TRACE(tz);
        std::string command = "TZ='";
        command.append(tz).append("' ").append(RendererPath());
        command.append(" -s 20x20 --timezone '+1:00 +0:00 CET' --diag -o /dev/null"
                       " -c 'set errorbox off' -c 'query sunlon' 2>&1");
        const RendererRun run = RunShell(command);
        const std::string &output = run.output;
        ASSERT_EQ(run.status, 0) << output;
        const std::size_t at = output.find("SUNLON ");
        ASSERT_NE(at, std::string::npos) << output;
        longitudes.push_back(std::strtod(output.c_str() + at + 7, nullptr));
    }
    // The Sun of now, moving 15 degrees an hour: all runs within a few seconds.
    const int32_t first = static_cast<int32_t>(std::lround(longitudes[0] * 1000));
    for (double longitude : longitudes)
        EXPECT_LE(LongitudeApart(static_cast<int32_t>(std::lround(longitude * 1000)), first), 100)
            << longitude << " against " << longitudes[0];
    int32_t latitude = 0, now = 0;
    SetUniversalClock(nullptr);
    SUNPOS(ZoneTimeOf(0, 0, 0), false, latitude, now);
    EXPECT_LE(LongitudeApart(now, first), 250) << "the real moment's Sun";
}

// A solar time not made by SolarTimeAt reads the tables at their nearest end,
// never beside them.
TEST(SunTables, SolarTimeOutsideTheTablesReadsTheirEnds) {
    const int32_t last = kSunTableDays - 2;
    const struct {
        SolarTime solar;
        int32_t day, second;
    } cases[] = {
        {{-1, 0, 0, 0}, 0, 0},
        {{INT32_MIN, 5, 0, 0}, 0, 5},
        {{kSunTableDays - 1, 0, 0, 0}, last, 0},
        {{kSunTableDays, 100, 0, 0}, last, 100},
        {{INT32_MAX, 0, 0, 0}, last, 0},
        {{3, -1, 0, 0}, 3, 0},
        {{3, 86400, 0, 0}, 3, 86399},
        {{3, INT32_MAX, 0, 0}, 3, 86399},
    };
    for (const auto &c : cases) {
        SolarTime inside;
        inside.day = c.day;
        inside.second = c.second;
        EXPECT_EQ(SunLatitude(c.solar), SunLatitude(inside))
            << "day " << c.solar.day << " second " << c.solar.second;
    }
}

} // namespace
