// The globe pass's lighting and map sampling, the parts of GlobePass
// (render/passes.h) that are pure functions of the settings.
//
// The light table turns a light cosine step k (the cosine of the angle between
// the surface normal and the light, x 256, -256..256) into a brightness level
// 0..255. Its shape depends on which lights are on: flat light, the fixed
// upper-left light of SHADING, or the Sun with its twilight band, a black
// (SPACE) night side and 3-D shading.
#pragma once

#include <array>
#include <cstdint>

// The light switches one globe pass draws with.
struct GlobeLighting {
    bool sunlight = false;
    bool space = false;     // night side black
    bool starlight = false; // night land dim grey
    bool shading = false;   // 3-D shading
    int32_t twilight = 0;   // millidegrees below the horizon still lit, 0..18000
};

// The lighting a pass uses for the remembered switches when the Sun's position
// is `sunKnown` or not. Without a time zone the Sun cannot be placed, and the
// globe is lit as if SUNLIGHT were off: SPACE and STARLIGHT, which only shape
// the Sun's night side, are off with it; SHADING and TWILIGHT stay.
GlobeLighting EffectiveLighting(const GlobeLighting &remembered, bool sunKnown);

constexpr int32_t kLightCosSteps = 256;                         // steps each side of 0
using LightTable = std::array<int32_t, 2 * kLightCosSteps + 1>; // entry k + 256 for step k

// The light cosine step of the Sun 18 degrees below the horizon: LCOS(108000)
// x 256 / 1000 = -79.
int32_t AstronomicalTwilightStep();

// The light cosine step of the Sun `twilight` millidegrees below the horizon:
// LCOS(twilight + 90000) x 256 / 1000, truncating (0 for 0, -26 for 6000).
int32_t TwilightStep(int32_t twilight);

// Fills `table` for `lighting`: flat 255 without any light, a ramp from 35 to
// 255 for SHADING alone, and for the Sun a day side, a twilight band cut at
// the TWILIGHT angle, and a night side of 127 (63 with SHADING) or 0 (SPACE).
void BuildLightTable(const GlobeLighting &lighting, LightTable &table);

// The world bitmap pel a position samples.
struct MapSample {
    int32_t column = 0; // 0..1799 from longitude -180000 eastward
    int32_t row = 0;    // 0..899 from latitude -90000 northward
};

// The world bitmap pel of (longitude -180000..180000, latitude -90000..90000):
// column (longitude + 180000) x 1799 / 360000 and row (latitude + 90000) x
// 899 / 180000, so that 180 degrees east and 90 north fall on the last column
// and row.
constexpr MapSample MapSampleAt(int32_t longitude, int32_t latitude) {
    // The sums are 0..360000 and 0..180000: unsigned arithmetic gives the same
    // quotients with fewer instructions.
    return {static_cast<int32_t>(static_cast<uint32_t>(longitude + 180000) * 1799u / 360000u),
            static_cast<int32_t>(static_cast<uint32_t>(latitude + 90000) * 899u / 180000u)};
}

// LSQRT(n) with its start value held in `start` instead of the process-wide
// one: the same result and the same new start value as LSQRT from that start,
// found without the Newton steps. For n >= 9 the iteration always ends on
// floor(sqrt(n)), except when n + 1 is a perfect square (s + 1)^2, where it
// ends on s or s + 1 depending on the start; only then is it run.
int32_t WarmSqrt(int32_t n, int32_t &start);

// How many light cosines beyond +-1024 the globe passes of this run have met
// (counted only with DIAG on, never reset).
int32_t LightCosComplaints();
