// SUNPOS: the sub-solar point from the local clock, the time-zone settings and
// the Sun's tables (sun_tables.cpp).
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
#include "model/display_settings.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kHalfDay = 43200;

std::atomic<LocalClockFunction> localClock{&ReadLocalClock};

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

LocalClockReading ReadLocalClock() {
    const time_t now = time(nullptr);
    struct tm local {};
    LocalClockReading reading;
    reading.wallClock = static_cast<int64_t>(now);
    if (localtime_r(&now, &local) != nullptr) {
        reading.wallClock += local.tm_gmtoff;
        reading.daylightSaving = local.tm_isdst > 0;
    }
    return reading;
}

void SetLocalClock(LocalClockFunction clock) {
    localClock.store(clock != nullptr ? clock : &ReadLocalClock);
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

void SUNPOS(int32_t timeBasis, int32_t &sunLatitude, int32_t &sunLongitude) {
    if (displaySettings.GMTOFFSET == NO_VALUE) {
        sunLatitude = NO_VALUE;
        sunLongitude = NO_VALUE;
        return;
    }
    const bool diag = displaySettings.DIAG != 0;

    const LocalClockReading clock = localClock.load()();
    if (diag && clock.daylightSaving) DiagPrint("Daylight savings in effect\n");

    const SolarTime solar = SolarTimeAt(clock.wallClock - timeBasis);
    if (diag) {
        DiagPrint("Interpolated EOT: %li\n", static_cast<long>(solar.eot));
        DiagPrint("Seconds since apparent solar noon: %li\n", static_cast<long>(solar.sinceNoon));
    }
    sunLongitude = SunLongitude(solar.sinceNoon);
    sunLatitude = SunLatitude(solar);
}
