// The time a clock mark shows: the local time at the clock's zone as text,
// with a day sign when that time falls on the previous or the next day.
//
// Pure functions of their arguments, usable on any thread.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t kSecondsPerDay = 86400;

// The local time of day of a local clock reading (ReadLocalClock): its
// seconds since local midnight, 0..86399.
int32_t LocalTimeOfDay(int64_t localClock);

// The clock text of a mark whose zone is `clockOffset` seconds ahead of
// universal time, at local time of day `timeOfDay` of the program's zone, for
// the zone's time basis `timeBasis` (GMTOFFSET + DAYOFFSET - USEROFFSET of the
// picture): the real local time at the clock's zone, shifted by USEROFFSET, and
// a day sign relative to the program's local date. `civil`
// gives 12-hour time with "am"/"pm" ("%li:%02li%s "), otherwise 24-hour time
// ("%02li:%02li%s "); `showDay` adds "-" for the previous day and "+" for the
// next. The text always ends in a blank, ready for the label.
std::string ClockText(int32_t clockOffset, int32_t timeOfDay, int32_t timeBasis, bool civil,
                      bool showDay);
