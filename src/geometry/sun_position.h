// The sub-solar point: where the Sun stands overhead at the moment shown.
//
// SUNPOS reads the local clock of the program's time zone, shifts it by the
// time basis to the moment to be shown, and interpolates two tables (equation of time and solar
// declination, one entry per day) of a model year that begins on 1990-01-01
// 00:00:00 UT and lasts 365.24219 days; every later (and earlier) year is
// treated as alike. The drawing thread calls it for every sunlit globe; QUERY
// and EXTRACT call it for SUNLAT and SUNLON. It keeps no state of its own.
#pragma once

#include <array>
#include <cstdint>

// Entries of each table: day indexes 0..366 (366 serves the last, partial day).
constexpr int kSunTableDays = 367;

// Apparent minus mean solar time in seconds, for 0h UT of each day.
extern const std::array<int16_t, kSunTableDays> kEquationOfTime;
// The Sun's declination in millidegrees, for 0h UT of each day.
extern const std::array<int16_t, kSunTableDays> kSunDeclination;

// The model year: its start in seconds since 1970-01-01 00:00:00 UT, its length.
constexpr int64_t kSunYearStart = 631152000;
constexpr int64_t kSunYearSeconds = 31556925;

// The clocks. The system clock gives universal time; the local clock of the
// program's time zone is universal time plus the zone's offset (GMTOFFSET +
// DAYOFFSET). The machine's own zone plays no part: the moment shown is always
// the real moment shifted by USEROFFSET, and a clock shows the real local time
// of its place, whatever zone the user has stated.

// A source of universal time: seconds since 1970-01-01 00:00:00 UT.
using UniversalClock = int64_t (*)();

// The system clock's universal time.
int64_t SystemUniversalTime();

// Makes every reader of the clock (SUNPOS, the clocks of the marks, SUNLAT and
// SUNLON) read `clock` from now on; nullptr restores SystemUniversalTime.
// Thread-safe; a reader already under way may still use the old source.
void SetUniversalClock(UniversalClock clock);

// Universal time now, from the current source. Any thread.
int64_t UniversalTimeNow();

// The time-zone values one computation works from, copied together by the
// caller from the settings (or from the drawing thread's snapshot of them).
struct ZoneTime {
    bool known = false;          // a time zone is known: GMTOFFSET and DAYOFFSET are set
    int32_t zoneOffset = 0;      // GMTOFFSET + DAYOFFSET: the local clock minus universal time
    bool daylightSaving = false; // DAYOFFSET is not 0
    int32_t timeBasis = 0;       // GMTOFFSET + DAYOFFSET - USEROFFSET: the local clock
                                 // minus the moment shown
};

// The zone of the settings values GMTOFFSET, DAYOFFSET and USEROFFSET (the
// first two NO_VALUE while unknown). The time basis is summed with 32-bit
// wrap-around, so that unknown offsets still give a defined value to compare.
ZoneTime ZoneTimeOf(int32_t gmtOffset, int32_t dayOffset, int32_t userOffset);

// The local clock of `zone` now: seconds since 1970-01-01 00:00:00 of the
// zone's local clock, universal time plus the zone's offset (an unknown zone
// has none). Any thread.
int64_t ReadLocalClock(const ZoneTime &zone);

// Solar time at one moment: the steps of SUNPOS before the sub-solar point.
struct SolarTime {
    int32_t day = 0;       // whole days since the start of the model year, 0..365
    int32_t second = 0;    // second of that day, 0..86399
    int32_t eot = 0;       // interpolated equation of time, seconds
    int32_t sinceNoon = 0; // seconds since apparent solar noon at Greenwich, -43199..43200
};

// Solar time at `moment` (seconds since 1970-01-01 00:00:00 UT). Moments
// before the model year's start wrap into it: the year position is the
// non-negative remainder, so any moment gives day 0..365 and the same values as
// the moment a whole number of model years later.
SolarTime SolarTimeAt(int64_t moment);

// Sun latitude (the interpolated declination, millidegrees) for a solar time
// (a day or second outside the tables is taken as their nearest end).
int32_t SunLatitude(const SolarTime &solar);

// Sun longitude (millidegrees east, -180000..179995) at which it is apparent
// noon, for `sinceNoon` seconds since apparent noon at Greenwich.
int32_t SunLongitude(int32_t sinceNoon);

// The sub-solar point now for `zone`: the moment shown is the zone's local
// clock reading minus its time basis (universal time shifted by USEROFFSET).
// Sets both outputs in millidegrees, or both to NO_VALUE while no time zone
// is known. With `diag` (the DIAG switch) traces the daylight-saving state of
// the zone, the interpolated equation of time and the seconds since apparent
// noon. Any thread.
void SUNPOS(const ZoneTime &zone, bool diag, int32_t &sunLatitude, int32_t &sunLongitude);
