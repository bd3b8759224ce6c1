// Clock texts of the clock marks: the time at the clock's zone, 24-hour and
// civil forms, the day signs, and the local time of day of a clock reading.
#include <gtest/gtest.h>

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
    for (const Case &c : cases) {
        LocalClockReading reading;
        reading.wallClock = c.wallClock;
        EXPECT_EQ(LocalTimeOfDay(reading), c.timeOfDay) << c.wallClock;
    }
}

} // namespace
