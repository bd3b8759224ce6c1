// Colour tables and dithering: many shades out of a few palette colours.
//
// The globe shows its land and water colours (and dim grey for starlight) at
// any brightness, but the palette holds only a handful of colours of each hue.
// TERROVACOL sorts the palette once into seven hue classes and builds for each
// a shade table of 128 steps; SHADETABLE hands out the table of a colour code;
// DitherPick turns a wanted brightness into a palette index for one pel,
// choosing between the neighbouring shades with noise and error diffusion so
// that the average brightness along a row and down the picture is right.
//
// The tables are built once per run by the drawing thread (ColourSetUp) and
// never change afterwards, so the globe pass reads them without a lock.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/standard_colours.h"

constexpr int32_t SHADE_STEPS = 128;     // steps of a shade table
constexpr int32_t MAX_COLOURS = 256;     // palette entries the tables look at
constexpr int32_t DARK_STARLIGHT = 43;   // starlight level with 16 colours or fewer
constexpr int32_t BRIGHT_STARLIGHT = 63; // starlight level with more than 16 colours

// The hue classes, in the order of the shade tables.
enum HueClass : int32_t {
    HUE_RED = 0,
    HUE_GREEN = 1,
    HUE_BLUE = 2,
    HUE_YELLOW = 3,
    HUE_PINK = 4,
    HUE_CYAN = 5,
    HUE_WHITE = 6,
    HUE_CLASSES = 7
};

using ShadeTable = std::array<int32_t, SHADE_STEPS>; // palette index of each step

// The result of TERROVACOL.
struct ColourTables {
    int32_t blackIndex = 0;                        // last all-zero entry below N
    std::array<ShadeTable, HUE_CLASSES> shades{};  // red, green, blue, yellow, pink, cyan, white
    std::array<int32_t, HUE_CLASSES> stepCounts{}; // candidates of each class minus 1
    int32_t colours = 0;                           // N, the number of colours, at most 256
};

// Builds the colour tables from the display's real colours: `realColours`
// holds one entry per colour the display reports, in palette order, so its
// size is N (more than 256 are cut to 256). With `diag` (the DIAG switch)
// writes the number of colours; with `diag` and `test` (TEST) as well, the
// class sizes and the green class. Fills `out` entirely and returns 0; it has
// no failure.
int TERROVACOL(std::span<const Rgb> realColours, ColourTables &out, bool diag = false,
               bool test = false);

// The target level (0..255) of shade step `step` (0..127).
constexpr int32_t ShadeTarget(int32_t step) {
    return (255 * step + 63) / 127;
}

// The shade table and step count of colour code `code`: 2, 4, 1, 6, 3, 5 the
// red, green, blue, yellow, pink and cyan tables, -2 and 8 the white table,
// -1 a table all of the black index with step count 1. Returns 0; for any
// other code returns -1 and leaves `table` and `stepCount` untouched.
int SHADETABLE(int32_t code, const ColourTables &tables, ShadeTable &table, int32_t &stepCount);

// The noise range of a shade table with `stepCount`: 221 / stepCount, and 1
// when that is below 2. A table of one candidate (step count 0) has nothing to
// choose between and gets 1, no noise.
int32_t NoiseRange(int32_t stepCount);

// Fills `brightness` with the largest component of each of the first `colours`
// entries of `palette` (colours is taken as at most palette's size and 256);
// the entries from `colours` on become 0.
void BuildBrightnessTable(std::span<const Rgb> palette, int32_t colours,
                          std::array<int32_t, MAX_COLOURS> &brightness);

// The starlight level for a display of `colours` colours: 63 above 16, else 43.
constexpr int32_t StarlightLevelFor(int32_t colours) {
    return colours > 16 ? BRIGHT_STARLIGHT : DARK_STARLIGHT;
}

// Everything the globe pass needs to turn brightness into palette indexes.
struct ColourSetup {
    bool built = false; // set once ColourSetUp has run
    ColourTables tables;
    std::array<int32_t, MAX_COLOURS> brightness{}; // largest component of each entry
    int32_t starlightLevel = DARK_STARLIGHT;       // brightness of land under starlight
};

// The darkest colour index: step 0 of the white table (the first black entry).
inline int32_t DarkestColourIndex(const ColourSetup &setup) {
    return setup.tables.shades[HUE_WHITE][0];
}

// The colour set-up of the run, filled by the drawing thread once and then
// only read (by the same thread's globe pass).
extern ColourSetup colourSetup;

// The drawing thread's colour set-up on `palette` (the display's real
// colours): runs TERROVACOL (a non-zero result is written as "Bad RC=%i from
// TERROVACOL\n" whatever the switches say), fills the brightness table, with
// `diag` and `test` (the DIAG and TEST switches) writes the "Cols:" line (steps
// 127 and 63 of the white, pink, yellow, cyan, red, green and blue tables) and
// the total number of colours, sets the starlight level, and marks `setup`
// built. Returns TERROVACOL's result.
int ColourSetUp(std::span<const Rgb> palette, ColourSetup &setup, bool diag = false,
                bool test = false);

// One dithering channel (land, water or starlight) of the globe pass. The two
// error rows live in the drawing thread's error array; each has 2 reach + 1
// entries addressed from x = -reach, reach being the disc radius plus one.
struct DitherChannel {
    ShadeTable shades{};                 // palette index of each step
    int32_t noiseRange = 1;              // of the shade table
    int32_t carry = 0;                   // error passed to the next pel of the row
    int32_t reach = 0;                   // r + 1
    std::span<int32_t> inherited;        // shares sent to this row by the row above
    std::span<int32_t> below;            // shares for the row below, gathered now
    std::span<const int32_t> brightness; // brightness of each palette index (256)
};

// The entries of one channel's two error rows for a disc of radius r.
constexpr std::size_t DitherRowLength(int32_t r) {
    return static_cast<std::size_t>(2 * r + 3);
}

// Sets up `channel` for a disc of radius `r` with shade table `table` of
// `stepCount` steps and the brightness table `brightness`. `errorRows` holds
// the channel's two rows (2 DitherRowLength(r) entries): the inherited row
// first, then the row below. The rows keep whatever shares they hold, so a
// pass continues the error of the rows drawn before it. The carry is 0.
// Returns 0, or -1 when r is below 1, a shade is no palette index (0..255),
// `brightness` has fewer than 256 entries or `errorRows` fewer than the two
// rows need; the channel then has no rows and picks index 0 for every pel.
int DitherChannelSetUp(DitherChannel &channel, const ShadeTable &table, int32_t stepCount,
                       std::span<const int32_t> brightness, std::span<int32_t> errorRows,
                       int32_t r);

// Starts a row: the carry and every share for the row below become 0.
void DitherRowStart(DitherChannel &channel);

// Ends a row: the shares gathered for the row below become the inherited ones.
void DitherRowEnd(DitherChannel &channel);

// The palette index for a pel at `x` (-r..r, relative to the disc centre) of
// wanted brightness `level` (0..255): adds noise of the channel's range (one
// LRAND step) to the carry, picks the shade step of carry + level + the
// inherited error at x (clamped to 0..255, halved), and sends the error of the
// pick on: 3/16, 5/16 and 1/16 to x - 1, x and x + 1 of the row below, the
// rest to the next pel. An x outside -r..r (or a channel that did not set up)
// gets the shade step of the level alone: no noise, no error in or out.
int32_t DitherPick(DitherChannel &channel, int32_t x, int32_t level);
