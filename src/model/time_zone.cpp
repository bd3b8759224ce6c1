// Time-zone values (see time_zone.h).
#include "model/time_zone.h"

#include <ctime>

#include "model/display_settings.h"
#include "model/values.h"
#include "platform/sync.h"

namespace {

// The offsets real zones have: standard time from 12 hours behind Greenwich
// (Baker Island) to 14 hours ahead (Line Islands), daylight saving from none
// to two hours (Troll station).
constexpr int32_t kLowestGmtOffset = -12 * 3600;
// Real zones run from 12 hours behind Greenwich to 14 hours ahead, with daylight saving between
// none and two hours; ParseTimeZoneValue rejects anything outside these ranges.
constexpr int32_t kHighestGmtOffset = 14 * 3600;
constexpr int32_t kHighestDayOffset = 2 * 3600;

bool AbbreviationFits(std::string_view text) {
    return text.size() == 3 || text.size() == 4;
}

bool OffsetsFit(int32_t gmtOffset, int32_t dayOffset) {
    return gmtOffset >= kLowestGmtOffset && gmtOffset <= kHighestGmtOffset && dayOffset >= 0 &&
           dayOffset <= kHighestDayOffset;
}

} // namespace

// Each missing word comes back empty from NextWord, and ParseTime rejects an empty word. For
// example, "+1:00 +1:00 CEST" gives gmtOffset 3600, dayOffset 3600 and "CEST". Any text after the
// third word is not looked at.
int ParseTimeZoneValue(std::string_view text, TimeZoneValue &zone) {
    std::string line(text);
    std::string offset = NextWord(line);
    std::string dayWord = NextWord(line);
    std::string abbreviation = NextWord(line);
    int32_t gmt = ParseTime(offset), day = ParseTime(dayWord);
    if (gmt == NO_VALUE || day == NO_VALUE || !OffsetsFit(gmt, day) ||
        !AbbreviationFits(abbreviation))
        return -1;
    zone.gmtOffset = gmt;
    zone.dayOffset = day;
    zone.abbreviation = abbreviation;
    return 0;
}

TimeZoneValue SystemTimeZone(time_t now) {
    tzset();
    TimeZoneValue zone;
    // The C library's timezone holds seconds west of Greenwich, so negating it gives the
    // east-positive standard offset this program uses.
    zone.gmtOffset = static_cast<int32_t>(-timezone);
    struct tm local {};
    localtime_r(&now, &local);
    // tm_gmtoff is the total east offset in force at `now`, so subtracting the standard offset
    // leaves only daylight saving. For example, summer in Central Europe gives 7200 - 3600 = 3600.
    zone.dayOffset = static_cast<int32_t>(local.tm_gmtoff) - zone.gmtOffset;
    std::string_view name = local.tm_zone ? local.tm_zone : "";
    zone.abbreviation = AbbreviationFits(name) ? std::string(name) : "???";
    return zone;
}

void SetTimeZone(const TimeZoneValue &zone) {
    {
        // Both offsets change together under the lock, so no reader of the settings sees a new
        // standard offset paired with an old daylight offset. The abbreviation is stored after the
        // section is left.
        CriticalSectionGuard critical;
        displaySettings.GMTOFFSET = zone.gmtOffset;
        displaySettings.DAYOFFSET = zone.dayOffset;
    }
    std::string abbreviation = zone.abbreviation;
    if (AbbreviationFits(abbreviation)) {
        for (char &c : abbreviation)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    } else {
        abbreviation = "???";
    }
    displaySettings.ZONEABBREV.Set(abbreviation);
}
