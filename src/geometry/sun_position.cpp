// SUNPOS: the sub-solar point from the clock, the time-zone values and the
// Sun's tables (sun_tables.cpp), and the clocks themselves.
//
// Times are carried in 64 bits so that no step overflows, whatever the clock
// reads or the caller passes; within the 32-bit range of seconds the results
// are those of 32-bit arithmetic. Divisions truncate toward zero; the two
// remainders (year position and time of day) are non-negative.
#include "geometry/sun_position.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <ctime>

#include "diag/diag_print.h"
#include "platform/no_value.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kHalfDay = 43200;

std::atomic<UniversalClock> universalClock{&SystemUniversalTime};

// x mod m in 0..m-1 for any sign of x (m > 0).
int64_t NonNegativeRemainder(int64_t x, int64_t m) {
    assert(m > 0);
    int64_t r = x % m;
    return r < 0 ? r + m : r;
}

// Linear interpolation between entries day and day + 1 at `second` of the day,
// the step truncated toward zero. A day or second outside the table (only a
// SolarTime not made by SolarTimeAt has one) is clamped to it.
int32_t Interpolate(const std::array<int16_t, kSunTableDays> &table, int32_t day, int32_t second) {
    day = std::clamp(day, 0, kSunTableDays - 2);
    second = std::clamp<int32_t>(second, 0, kSecondsPerDay - 1);
    const int64_t step = table[day + 1] - table[day];
    return static_cast<int32_t>(table[day] + step * second / kSecondsPerDay);
}

} // namespace

int64_t SystemUniversalTime() {
    return static_cast<int64_t>(time(nullptr));
}

void SetUniversalClock(UniversalClock clock) {
    universalClock.store(clock != nullptr ? clock : &SystemUniversalTime);
}

int64_t UniversalTimeNow() {
    return universalClock.load()();
}

ZoneTime ZoneTimeOf(int32_t gmtOffset, int32_t dayOffset, int32_t userOffset) {
    ZoneTime zone;
    zone.known = gmtOffset != NO_VALUE && dayOffset != NO_VALUE;
    if (zone.known) {
        zone.zoneOffset = gmtOffset + dayOffset;
        zone.daylightSaving = dayOffset != 0;
    }
    zone.timeBasis =
        static_cast<int32_t>(static_cast<uint32_t>(gmtOffset) + static_cast<uint32_t>(dayOffset) -
                             static_cast<uint32_t>(userOffset));
    return zone;
}

int64_t ReadLocalClock(const ZoneTime &zone) {
    return UniversalTimeNow() + zone.zoneOffset;
}

SolarTime SolarTimeAt(int64_t moment) {
    SolarTime solar;
    const int64_t position = NonNegativeRemainder(moment - kSunYearStart, kSunYearSeconds);
    solar.day = static_cast<int32_t>(position / kSecondsPerDay);
    solar.second = static_cast<int32_t>(position % kSecondsPerDay);
    solar.eot = Interpolate(kEquationOfTime, solar.day, solar.second);

    int64_t sinceNoon = NonNegativeRemainder(moment + solar.eot + kHalfDay, kSecondsPerDay);
    if (sinceNoon > kHalfDay) sinceNoon -= kSecondsPerDay;
    solar.sinceNoon = static_cast<int32_t>(sinceNoon);
    return solar;
}

int32_t SunLatitude(const SolarTime &solar) {
    return Interpolate(kSunDeclination, solar.day, solar.second);
}

int32_t SunLongitude(int32_t sinceNoon) {
    assert(sinceNoon > -kHalfDay && sinceNoon <= kHalfDay);
    // 360000 millidegrees per 86400 seconds, westward as time goes on.
    return -sinceNoon * 1800 / 432;
}

void SUNPOS(const ZoneTime &zone, bool diag, int32_t &sunLatitude, int32_t &sunLongitude) {
    if (!zone.known) {
        sunLatitude = NO_VALUE;
        sunLongitude = NO_VALUE;
        return;
    }
    const int64_t localClock = ReadLocalClock(zone);
    if (diag && zone.daylightSaving) DiagPrint("Daylight savings in effect\n");

    const SolarTime solar = SolarTimeAt(localClock - zone.timeBasis);
    if (diag) {
        DiagPrint("Interpolated EOT: %li\n", static_cast<long>(solar.eot));
        DiagPrint("Seconds since apparent solar noon: %li\n", static_cast<long>(solar.sinceNoon));
    }
    sunLongitude = SunLongitude(solar.sinceNoon);
    sunLatitude = SunLatitude(solar);
}
