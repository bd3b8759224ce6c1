// Clock texts of the clock marks (see clock_text.h).
#include "render/clock_text.h"

#include <cstdio>

int32_t LocalTimeOfDay(int64_t localClock) {
    int64_t second = localClock % kSecondsPerDay;
    if (second < 0) second += kSecondsPerDay;
    return static_cast<int32_t>(second);
}

std::string ClockText(int32_t clockOffset, int32_t timeOfDay, int32_t timeBasis, bool civil,
                      bool showDay) {
    // The base keeps the sign of the time basis (truncating remainder).
    int64_t base = timeBasis % kSecondsPerDay;
    int64_t s = static_cast<int64_t>(clockOffset) + timeOfDay - base;
    // One day's shift covers every zone of a sane clock; extreme offsets with
    // an extreme time basis can be two days away, which still shows as one
    // day's sign but never as a negative hour or an hour past 48.
    const char *daySign = "";
    while (s < 0) {
        s += kSecondsPerDay;
        daySign = "-";
    }
    while (s > kSecondsPerDay) {
        s -= kSecondsPerDay;
        daySign = "+";
    }
    if (!showDay) daySign = "";
    long minutes = static_cast<long>(s / 60);
    long mm = minutes % 60;
    long hh = minutes / 60;
    char text[32];
    if (!civil) {
        std::snprintf(text, sizeof text, "%02li:%02li%s ", hh, mm, daySign);
        return text;
    }
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "am%s", daySign);
    if (hh >= 12) suffix[0] = 'p';
    if (hh == 0)
        hh = 12;
    else if (hh > 12)
        hh -= 12;
    std::snprintf(text, sizeof text, "%li:%02li%s ", hh, mm, suffix);
    return text;
}
