// Time-zone values: the three-word form "OFFSET DST ABBREV" that the time-zone
// profile entry holds (e.g. "+1:00 +1:00 CEST"), and the operating system's
// current zone for programs that are given none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TimeZoneValue {
    int32_t gmtOffset = 0; // local winter time minus Greenwich time, seconds
    int32_t dayOffset = 0; // daylight-saving offset, seconds
    std::string abbreviation;
};

// Parses "OFFSET DST ABBREV": both offsets in the time form ([+|-]H[:M[:S]]),
// the standard offset from -12:00 to +14:00 and the daylight saving from 0 to
// +2:00 (the ranges real zones have), an abbreviation of 3 or 4 characters.
// Returns 0, or -1 when a word is invalid, out of range or missing (`zone` is
// then unchanged).
int ParseTimeZoneValue(std::string_view text, TimeZoneValue &zone);

// The operating system's zone now: the standard offset, the daylight-saving
// offset in force at `now`, and the zone's abbreviation ("???" unless it has 3
// or 4 characters).
TimeZoneValue SystemTimeZone(time_t now);

// Stores a zone into the settings: both offsets inside the critical section,
// the abbreviation (upper case when 3 or 4 characters, else "???") after it.
void SetTimeZone(const TimeZoneValue &zone);
