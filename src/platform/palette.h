// The display palettes: the colours an 8-bit picture's palette indexes stand for.
//
// Terrova chooses its palette itself instead of taking what a display offers.
// Two palettes exist, and one of them is selected at start-up:
//
// - 16 colours: the standard colours (platform/standard_colours.h) and nothing
//   else, the classic small palette whose shades are dithered coarsely.
// - 256 colours (the default): the standard colours at indexes 0..15, then
//   seven ramps of RAMP_STEPS colours, one for each hue that shades are made
//   of, darkest first: red (L,0,0) at 16.., green (0,L,0), blue (0,0,L),
//   yellow (L,L,0), pink (L,0,L), cyan (0,L,L) and grey (L,L,L). The ramp
//   levels L = (15 k - 7) / 2 for k = 1..34 (4, 11, 19, ..., 244, 251) are
//   spaced 7 or 8 apart and miss 0, 128, 204 and 255, the levels the standard
//   colours already give each hue, so every entry of the palette is distinct.
//   The last two indexes, 254 and 255, hold orange (255,128,0) and azure
//   (0,128,255), which belong to no hue ramp and so never take part in shading.
//
// A palette always has 256 entries; those at and beyond its count are black
// and unused. The selection is made once, before the colour set-up reads the
// palette; from then on it is fixed for the run, because the colour tables and
// every picture drawn depend on it. Any thread may read the palette.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/standard_colours.h"

constexpr int32_t PALETTE_ENTRIES = 256; // entries of every palette
constexpr int32_t RAMP_STEPS = 34;       // colours of each hue ramp of the 256-colour palette
constexpr int32_t RAMP_HUES = 7;

struct DisplayPalette {
    int32_t count = 0;                        // 16 or 256 colours in use
    std::array<Rgb, PALETTE_ENTRIES> entries; // entries[i] is palette index i
};

// Level of ramp colour k (1..RAMP_STEPS).
constexpr uint8_t RampLevel(int32_t k) {
    return static_cast<uint8_t>((15 * k - 7) / 2);
}

// The colour of hue ramp `hue` (0 red, 1 green, 2 blue, 3 yellow, 4 pink,
// 5 cyan, 6 grey) at `level`.
constexpr Rgb RampColour(int32_t hue, uint8_t level) {
    constexpr bool kRed[RAMP_HUES] = {true, false, false, true, true, false, true};
    constexpr bool kGreen[RAMP_HUES] = {false, true, false, true, false, true, true};
    constexpr bool kBlue[RAMP_HUES] = {false, false, true, false, true, true, true};
    return {kRed[hue] ? level : uint8_t{0}, kGreen[hue] ? level : uint8_t{0},
            kBlue[hue] ? level : uint8_t{0}};
}

// Builds the palette of `colours` colours: 16, or 256 as described above.
constexpr DisplayPalette MakeDisplayPalette(int32_t colours) {
    DisplayPalette p{};
    p.count = colours == 16 ? 16 : 256;
    for (auto &e : p.entries)
        e = {0, 0, 0};
    for (int i = 0; i < 16; i++)
        p.entries[i] = kStandardColours[i].rgb;
    if (p.count == 16) return p;
    int at = 16;
    for (int hue = 0; hue < RAMP_HUES; hue++)
        for (int k = 1; k <= RAMP_STEPS; k++)
            p.entries[at++] = RampColour(hue, RampLevel(k));
    p.entries[at++] = {255, 128, 0}; // orange
    p.entries[at++] = {0, 128, 255}; // azure
    return p;
}

inline constexpr DisplayPalette kDisplayPalette16 = MakeDisplayPalette(16);
inline constexpr DisplayPalette kDisplayPalette256 = MakeDisplayPalette(256);

// The colours in use of a palette: its first `count` entries.
inline std::span<const Rgb> PaletteColours(const DisplayPalette &p) {
    return std::span<const Rgb>(p.entries).first(static_cast<std::size_t>(p.count));
}

// Result codes of SelectDisplayPalette.
constexpr int PALETTE_DONE = 0;
constexpr int PALETTE_BAD_SIZE = -1; // neither 16 nor 256
constexpr int PALETTE_FIXED = -2;    // the palette is already in use

// Selects the palette of `colours` colours (16 or 256) for this run. Refused
// with PALETTE_BAD_SIZE for any other number, and with PALETTE_FIXED once
// FixDisplayPalette has been called; a refusal leaves the selection unchanged.
int SelectDisplayPalette(int32_t colours);

// The palette selected now (the 256-colour one unless another was selected).
const DisplayPalette &DisplayPaletteInUse();

// Fixes the selection for the rest of the run and returns the palette. The
// colour set-up calls it before it reads the palette.
const DisplayPalette &FixDisplayPalette();

// Whether FixDisplayPalette has been called.
bool DisplayPaletteFixed();
