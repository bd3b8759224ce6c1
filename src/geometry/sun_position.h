// The sub-solar point: where the Sun stands overhead at the moment shown.
//
// SUNPOS reads the local clock, shifts it by the caller's time basis to the
// moment to be shown, and interpolates two tables (equation of time and solar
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

// One reading of the local clock.
struct LocalClockReading {
    int64_t wallClock = 0;       // seconds since 1970-01-01 00:00:00 of the local clock
    bool daylightSaving = false; // the C library reports daylight saving time in effect
};

// A source of local clock readings (the system clock, or a fixed one in tests).
using LocalClockFunction = LocalClockReading (*)();

// The system clock: calendar time plus the C library's exact local offset
// (tm_gmtoff, daylight saving included) and its daylight-saving flag.
LocalClockReading ReadLocalClock();

// Makes SUNPOS read `clock` from now on; nullptr restores ReadLocalClock.
// Thread-safe; callers already inside SUNPOS may still use the old source.
void SetLocalClock(LocalClockFunction clock);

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

// The sub-solar point now. `timeBasis` is GMTOFFSET + DAYOFFSET - USEROFFSET
// (seconds), computed by the caller; the moment shown is the local clock
// reading minus it. Sets both outputs in millidegrees, or both to NO_VALUE
// while GMTOFFSET is NO_VALUE (no time zone known). With DIAG on it traces the
// daylight-saving state, the interpolated equation of time and the seconds
// since apparent noon.
void SUNPOS(int32_t timeBasis, int32_t &sunLatitude, int32_t &sunLongitude);
