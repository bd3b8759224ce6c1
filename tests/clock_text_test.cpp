// Clock texts of the clock marks: the time at the clock's zone, 24-hour and
// civil forms, the day signs, and the local time of day of a clock reading,
// which follows the program's time zone and never the machine's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "geometry/sun_position.h"
#include "platform/no_value.h"
#include "render/clock_text.h"

namespace {

constexpr int32_t H = 3600;
constexpr int32_t M = 60;

TEST(ClockText, EveryCase) {
    struct Case {
        int32_t offset, timeOfDay, basis;
        bool civil, day;
        const char *text;
    } cases[] = {
        // 5:30 ahead of universal time at 22:00 local, basis 0: 03:30 the next day.
        {5 * H + 30 * M, 22 * H, 0, false, true, "03:30+ "},
        {5 * H + 30 * M, 22 * H, 0, false, false, "03:30 "},
        // Civil forms.
        {30 * M, 0, 0, true, true, "12:30am "},
        {12 * H + 5 * M, 0, 0, true, true, "12:05pm "},
        {13 * H + 5 * M, 0, 0, true, true, "1:05pm "},
        {-(1 * M), 0, 0, true, true, "11:59pm- "},
        {-(1 * M), 0, 0, true, false, "11:59pm "},
        {11 * H + 59 * M, 0, 0, true, true, "11:59am "},
        {0, 0, 0, true, true, "12:00am "},
        // 24-hour forms, leading zeros, the previous day.
        {0, 0, 0, false, true, "00:00 "},
        {-(1 * M), 0, 0, false, true, "23:59- "},
        {9 * H + 7 * M + 59, 0, 0, false, true, "09:07 "},
        // The time basis moves every clock; its remainder keeps its sign.
        {0, 12 * H, 3 * H, false, true, "09:00 "},
        {0, 12 * H, -3 * H, false, true, "15:00 "},
        {0, 12 * H, 86400 + 3 * H, false, true, "09:00 "},
        {0, 12 * H, -(86400 + 3 * H), false, true, "15:00 "},
        {0, 1 * H, 2 * H, false, true, "23:00- "},
        // Exactly a day ahead is not the next day yet.
        {86400, 0, 0, false, true, "24:00 "},
        {86400, 1, 0, false, true, "00:00+ "},
        // Two days apart (extreme offset and basis) still gives a time of day.
        {-86400, 0, 3600, false, true, "23:00- "},
        {86400, 86399, -86399, false, true, "23:59+ "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClockText(c.offset, c.timeOfDay, c.basis, c.civil, c.day), c.text)
            << "offset " << c.offset << " time " << c.timeOfDay << " basis " << c.basis << " civil "
            << c.civil << " day " << c.day;
}

TEST(ClockText, LocalTimeOfDayIsTheReadingsSecondOfTheDay) {
    struct Case {
        int64_t wallClock;
        int32_t timeOfDay;
    } cases[] = {
        {0, 0},
        {86399, 86399},
        {86400, 0},
        {5 * 86400 + 3661, 3661},
        {1733011200 + 22 * 3600, 22 * 3600},
        {-1, 86399},
        {-86400, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocalTimeOfDay(c.wallClock), c.timeOfDay) << c.wallClock;
}

int64_t fixedUniversal = 0;
int64_t FixedClock() {
    return fixedUniversal;
}

// The text of a clock `clockOffset` ahead of universal time, for the program's
// zone (GMTOFFSET, DAYOFFSET, USEROFFSET), read the way the text pass reads it.
std::string ClockNow(int32_t clockOffset, int32_t gmt, int32_t day, int32_t user,
                     bool showDay = true) {
    const ZoneTime zone = ZoneTimeOf(gmt, day, user);
    return ClockText(clockOffset, LocalTimeOfDay(ReadLocalClock(zone)), zone.timeBasis, false,
                     showDay);
}

// Every clock shows the real local time of its place, whatever zone the
// program is told: London at 21:22 UT is 21:22.
TEST(ClockText, ClocksShowTheRealTimeOfTheirPlaceInAnyStatedZone) {
    SetUniversalClock(&FixedClock);
    fixedUniversal = 1733088120; // 2024-12-01 21:22:00 UT
    const struct {
        int32_t gmt, day, user;
    } zones[] = {{0, 0, 0}, {3600, 0, 0}, {3600, 3600, 0}, {-18000, 0, 0}, {19800, 0, 0}};
    for (const auto &z : zones) {
        SCOPED_TRACE(testing::Message() << z.gmt << "+" << z.day);
        EXPECT_EQ(ClockNow(0, z.gmt, z.day, z.user, false), "21:22 ") << "London";
        EXPECT_EQ(ClockNow(3600, z.gmt, z.day, z.user, false), "22:22 ") << "Paris";
        EXPECT_EQ(ClockNow(-5 * H, z.gmt, z.day, z.user, false), "16:22 ") << "New York";
        EXPECT_EQ(ClockNow(9 * H, z.gmt, z.day, z.user, false), "06:22 ") << "Tokyo";
    }
    // The day sign is the program's local date: Tokyo is on the next day for a
    // program in London, on the same day as one in Tokyo.
    EXPECT_EQ(ClockNow(9 * H, 0, 0, 0), "06:22+ ");
    EXPECT_EQ(ClockNow(9 * H, 9 * H, 0, 0), "06:22 ");
    EXPECT_EQ(ClockNow(-5 * H, 9 * H, 0, 0), "16:22- ");
    // USEROFFSET shifts every clock.
    EXPECT_EQ(ClockNow(0, 3600, 0, 1800, false), "21:52 ");
    SetUniversalClock(nullptr);
}

// The machine's zone plays no part: with the system clock, a London clock of a
// program told "CET" shows universal time on a machine in any zone. TZ is set
// for the test and restored.
TEST(ClockText, TheMachinesZoneDoesNotEnterTheClocks) {
    const char *previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    SetUniversalClock(nullptr);
    for (const char *tz : {"UTC0", "CET-1", "<+0530>-5:30", "EST5EDT,M3.2.0,M11.1.0"}) {
        SCOPED_TRACE(tz);
        setenv("TZ", tz, 1);
        tzset();
        const time_t before = time(nullptr);
        const std::string text = ClockNow(0, 3600, 0, 0, false);
        const time_t after = time(nullptr);
        // The real time of day at Greenwich, before or after (a minute may turn).
        auto hhmm = [](time_t t) {
            char s[16];
            std::snprintf(s, sizeof s, "%02ld:%02ld ", static_cast<long>(t % 86400 / 3600),
                          static_cast<long>(t % 3600 / 60));
            return std::string(s);
        };
        EXPECT_TRUE(text == hhmm(before) || text == hhmm(after)) << text << " at " << hhmm(before);
    }
    if (previous != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
