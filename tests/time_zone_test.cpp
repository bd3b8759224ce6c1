// Time-zone values in the profile's three-word form: the offsets must lie in
// the ranges real zones have.
#include <gtest/gtest.h>

#include "model/time_zone.h"

namespace {

// Each row is the profile text, the expected result (0 accepted, -1 rejected) and the offsets in
// seconds when accepted. The rows bound the zone offset to -12:00 through +14:00 and the day
// offset to 0 through +2:00. The abbreviation must have at least three letters. Hour-only forms
// such as "-7 0" are accepted.
TEST(TimeZone, OffsetsWithinTheRangesOfRealZones) {
    struct Case {
        const char *text;
        int result;
        int32_t gmtOffset, dayOffset;
    } cases[] = {
        {"+1:00 +1:00 CEST", 0, 3600, 3600},
        {"-12:00 +0:00 BIT", 0, -43200, 0},
        {"+14:00 +2:00 LINT", 0, 50400, 7200},
        {"-7 0 MST", 0, -25200, 0},
        {"+5:30 +0:30 XYZ", 0, 19800, 1800},
        {"+24:00 +24:00 ABCD", -1, 0, 0},
        {"-12:00:01 0 ABC", -1, 0, 0},
        {"+14:01 0 ABC", -1, 0, 0},
        {"0 +2:00:01 ABC", -1, 0, 0},
        {"0 -0:30 ABC", -1, 0, 0},
        {"0 0 AB", -1, 0, 0},
        {"0 0", -1, 0, 0},
        {"25 0 ABC", -1, 0, 0},
    };
    for (const Case &c : cases) {
        // The zone starts from marker values so that a rejected text can be seen to leave them
        // untouched.
        TimeZoneValue zone{1, 2, "OLD"};
        EXPECT_EQ(ParseTimeZoneValue(c.text, zone), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(zone.gmtOffset, c.gmtOffset) << c.text;
            EXPECT_EQ(zone.dayOffset, c.dayOffset) << c.text;
        } else {
            EXPECT_EQ(zone.gmtOffset, 1) << "unchanged: " << c.text;
            EXPECT_EQ(zone.abbreviation, "OLD") << c.text;
        }
    }
}

} // namespace
