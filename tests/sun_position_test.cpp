// Tests of the sub-solar point: the reference moments, time-zone handling, the
// Sun's tables and moments outside the model year. The local clock is always a
// fixed injected reading, so nothing depends on this machine's clock or zone.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "model/display_settings.h"
#include "geometry/sun_position.h"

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

LocalClockReading fixedReading;
LocalClockReading FixedClock() {
    return fixedReading;
}

// Saves the settings SUNPOS reads and the clock source, and restores them.
class SunPosition : public testing::Test {
  protected:
    void SetUp() override {
        savedGmtOffset = displaySettings.GMTOFFSET;
        savedDayOffset = displaySettings.DAYOFFSET;
        savedUserOffset = displaySettings.USEROFFSET;
        savedDiag = displaySettings.DIAG;
        fixedReading = {};
        SetLocalClock(&FixedClock);
    }
    void TearDown() override {
        displaySettings.GMTOFFSET = savedGmtOffset;
        displaySettings.DAYOFFSET = savedDayOffset;
        displaySettings.USEROFFSET = savedUserOffset;
        displaySettings.DIAG = savedDiag;
        SetLocalClock(nullptr);
    }

    // Sets the zone settings and a clock reading that shows `moment` (UT),
    // then runs SUNPOS with the time basis its callers compute.
    static void SunAt(int64_t moment, int32_t gmtOffset, int32_t dayOffset, int32_t userOffset,
                      int32_t &latitude, int32_t &longitude) {
        displaySettings.GMTOFFSET = gmtOffset;
        displaySettings.DAYOFFSET = dayOffset;
        displaySettings.USEROFFSET = userOffset;
        fixedReading.wallClock = moment + gmtOffset + dayOffset;
        fixedReading.daylightSaving = dayOffset != 0;
        SUNPOS(gmtOffset + dayOffset - userOffset, latitude, longitude);
    }

    int32_t savedGmtOffset = 0;
    int32_t savedDayOffset = 0;
    int32_t savedUserOffset = 0;
    uint8_t savedDiag = 0;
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
    displaySettings.GMTOFFSET = NO_VALUE;
    displaySettings.DAYOFFSET = NO_VALUE;
    fixedReading.wallClock = UtcSeconds(2024, 11, 3, 12);
    int32_t latitude = 1;
    int32_t longitude = 1;
    SUNPOS(0, latitude, longitude);
    EXPECT_EQ(latitude, NO_VALUE);
    EXPECT_EQ(longitude, NO_VALUE);
}

TEST_F(SunPosition, DiagTracesDaylightSavingEquationOfTimeAndNoon) {
    const std::string savedQueueName = DiagQueueName();
    SetDiagQueueName("/terrova-sun-test.none");
    SetDiagEcho(true);
    int32_t latitude = 0;
    int32_t longitude = 0;

    displaySettings.DIAG = 1;
    testing::internal::CaptureStderr();
    SunAt(UtcSeconds(2024, 11, 3, 12), 3600, 3600, 0, latitude, longitude);
    SunAt(UtcSeconds(2024, 12, 21, 18), 3600, 0, 0, latitude, longitude);
    const std::string withDiag = testing::internal::GetCapturedStderr();

    displaySettings.DIAG = 0;
    testing::internal::CaptureStderr();
    SunAt(UtcSeconds(2024, 11, 3, 12), 3600, 3600, 0, latitude, longitude);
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

// The system clock reading follows the C library's exact offset, also where
// daylight saving is not one hour. The zone is set for the test and restored.
TEST(LocalClock, WallClockIsCalendarTimePlusTheLocalOffset) {
    const char *previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";

    struct ZoneCase {
        const char *tz;
        long standardOffset, daylightOffset;
    };
    const ZoneCase zones[] = {
        {"UTC0", 0, 0},
        {"<+0530>-5:30", 19800, 19800},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 37800, 39600},
        {"EST5EDT,M3.2.0,M11.1.0", -18000, -14400},
    };
    for (const ZoneCase &zone : zones) {
        SCOPED_TRACE(zone.tz);
        setenv("TZ", zone.tz, 1);
        tzset();
        const time_t before = time(nullptr);
        const LocalClockReading reading = ReadLocalClock();
        const time_t after = time(nullptr);
        const long offset = reading.daylightSaving ? zone.daylightOffset : zone.standardOffset;
        EXPECT_GE(reading.wallClock, before + offset);
        EXPECT_LE(reading.wallClock, after + offset);
        if (zone.standardOffset == zone.daylightOffset) {
            EXPECT_FALSE(reading.daylightSaving);
        }
    }

    if (previous != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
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
