// Colour tables and dithering: the hue classes of the palette, their shade
// tables, and the per-pel choice between shades with noise and error diffusion.
#include "earthmap/colour_tables.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "diag/diag_print.h"
#include "geometry/fixed_trig.h"
#include "platform/standard_colours.h"

ColourSetup colourSetup;

namespace {

// A palette entry admitted to a hue class, with its level in that class.
struct Candidate {
    int32_t index;
    int32_t level;
};

// The candidates of one class, in palette order.
struct HueCandidates {
    std::array<Candidate, MAX_COLOURS> list;
    int32_t count = 0;
};

bool IsBlack(const Rgb &c) {
    return c.r == 0 && c.g == 0 && c.b == 0;
}

void Admit(HueCandidates &hue, int32_t index, int32_t level) {
    if (hue.count >= MAX_COLOURS) return; // never: each entry joins a class once
    hue.list[hue.count++] = {index, level};
}

// Whether two components are close enough to count as one hue.
bool Near(int32_t a, int32_t b) {
    return std::abs(a - b) < 20;
}

// Appends entry `index` of colour `c` to every class that admits it. The first
// black entry goes to every class at level 0; later black entries are ignored.
void Classify(std::array<HueCandidates, HUE_CLASSES> &classes, int32_t index, const Rgb &c,
              bool &blackSeen) {
    if (IsBlack(c)) {
        if (blackSeen) return;
        blackSeen = true;
        for (auto &hue : classes)
            Admit(hue, index, 0);
        return;
    }
    const int32_t r = c.r, g = c.g, b = c.b;
    if (g == 0 && b == 0) Admit(classes[HUE_RED], index, r);
    if (r == 0 && b == 0) Admit(classes[HUE_GREEN], index, g);
    if (r == 0 && g == 0) Admit(classes[HUE_BLUE], index, b);
    if (b == 0 && Near(r, g)) Admit(classes[HUE_YELLOW], index, (r + g) / 2);
    if (g == 0 && Near(r, b)) Admit(classes[HUE_PINK], index, (r + b) / 2);
    if (r == 0 && Near(g, b)) Admit(classes[HUE_CYAN], index, (g + b) / 2);
    if (r == g && g == b) Admit(classes[HUE_WHITE], index, r);
}

// The index of the candidate nearest to `target`; the earliest of equally near
// ones. An empty class gives index 0.
int32_t Nearest(const HueCandidates &hue, int32_t target) {
    int32_t best = 0;
    int32_t bestDistance = 0;
    for (int32_t k = 0; k < hue.count; k++) {
        const int32_t distance = std::abs(target - hue.list[k].level);
        if (k == 0 || distance < bestDistance) {
            best = hue.list[k].index;
            bestDistance = distance;
        }
    }
    return best;
}

// The class sizes and the whole green class (DIAG and TEST on).
void TraceClasses(const std::array<HueCandidates, HUE_CLASSES> &classes) {
    DiagPrint("Tables R,G,B,W have: %i %i %i %i\n", classes[HUE_RED].count,
              classes[HUE_GREEN].count, classes[HUE_BLUE].count, classes[HUE_WHITE].count);
    DiagPrint("Tables C,Y,P have: %i %i %i\n", classes[HUE_CYAN].count, classes[HUE_YELLOW].count,
              classes[HUE_PINK].count);
    DiagPrint("Green table (I, CTAB, CLEV):\n");
    const HueCandidates &green = classes[HUE_GREEN];
    for (int32_t k = 0; k < green.count; k++)
        DiagPrint(" %i: %03i %i\n", k, green.list[k].index, green.list[k].level);
}

// The palette index that stands for black: the last entry with all components
// 0. A palette without one has no true black; its darkest entry (smallest
// largest component, the first of equals) stands in, and index 0 for no
// colours at all.
int32_t FindBlackIndex(std::span<const Rgb> colours) {
    int32_t black = -1;
    for (std::size_t i = 0; i < colours.size(); i++)
        if (IsBlack(colours[i])) black = static_cast<int32_t>(i);
    if (black >= 0) return black;
    int32_t darkest = 0;
    int32_t darkestLevel = 256;
    for (std::size_t i = 0; i < colours.size(); i++) {
        const Rgb &c = colours[i];
        const int32_t level = std::max({c.r, c.g, c.b});
        if (level < darkestLevel) {
            darkest = static_cast<int32_t>(i);
            darkestLevel = level;
        }
    }
    return darkest;
}

} // namespace

int TERROVACOL(std::span<const Rgb> realColours, ColourTables &out, bool diag, bool test) {
    int32_t n = static_cast<int32_t>(std::min<std::size_t>(realColours.size(), MAX_COLOURS + 1));
    if (n > MAX_COLOURS) {
        n = MAX_COLOURS;
        if (diag) DiagPrint("More than %i colours available\n", MAX_COLOURS);
    } else if (diag) {
        DiagPrint("%li colours available\n", static_cast<long>(n));
    }
    const std::span<const Rgb> colours = realColours.first(static_cast<std::size_t>(n));

    std::array<HueCandidates, HUE_CLASSES> classes;
    bool blackSeen = false;
    for (int32_t i = 0; i < n; i++)
        Classify(classes, i, colours[i], blackSeen);
    if (diag && test) TraceClasses(classes);

    for (int32_t h = 0; h < HUE_CLASSES; h++)
        out.stepCounts[h] = classes[h].count - 1;
    for (int32_t step = 0; step < SHADE_STEPS; step++) {
        const int32_t target = ShadeTarget(step);
        for (int32_t h = 0; h < HUE_CLASSES; h++)
            out.shades[h][step] = Nearest(classes[h], target);
    }
    out.blackIndex = FindBlackIndex(colours);
    out.colours = n;
    return 0;
}

int SHADETABLE(int32_t code, const ColourTables &tables, ShadeTable &table, int32_t &stepCount) {
    HueClass hue;
    switch (code) {
    case COLOUR_RED:
        hue = HUE_RED;
        break;
    case COLOUR_GREEN:
        hue = HUE_GREEN;
        break;
    case COLOUR_BLUE:
        hue = HUE_BLUE;
        break;
    case COLOUR_YELLOW:
        hue = HUE_YELLOW;
        break;
    case COLOUR_PINK:
        hue = HUE_PINK;
        break;
    case COLOUR_CYAN:
        hue = HUE_CYAN;
        break;
    case COLOUR_WHITE:
    case COLOUR_GRAY:
        hue = HUE_WHITE;
        break;
    case COLOUR_BLACK:
        table.fill(tables.blackIndex);
        stepCount = 1;
        return 0;
    default:
        return -1;
    }
    table = tables.shades[hue];
    stepCount = tables.stepCounts[hue];
    return 0;
}

int32_t NoiseRange(int32_t stepCount) {
    if (stepCount == 0) return 1;
    const int32_t range = 221 / stepCount;
    return range < 2 ? 1 : range;
}

void BuildBrightnessTable(std::span<const Rgb> palette, int32_t colours,
                          std::array<int32_t, MAX_COLOURS> &brightness) {
    colours = std::clamp<int32_t>(
        colours, 0, static_cast<int32_t>(std::min<std::size_t>(palette.size(), MAX_COLOURS)));
    brightness.fill(0);
    for (int32_t i = 0; i < colours; i++) {
        const Rgb &c = palette[i];
        brightness[i] = std::max({c.r, c.g, c.b});
    }
}

int ColourSetUp(std::span<const Rgb> palette, ColourSetup &setup, bool diag, bool test) {
    const int rc = TERROVACOL(palette, setup.tables, diag, test);
    if (rc != 0) DiagPrint("Bad RC=%i from TERROVACOL\n", rc);
    const ColourTables &t = setup.tables;
    BuildBrightnessTable(palette, t.colours, setup.brightness);
    if (diag && test) {
        const auto &s = t.shades;
        DiagPrint("Cols: %i %i %i %i %i %i %i %i %i %i %i %i %i %i\n", s[HUE_WHITE][127],
                  s[HUE_WHITE][63], s[HUE_PINK][127], s[HUE_PINK][63], s[HUE_YELLOW][127],
                  s[HUE_YELLOW][63], s[HUE_CYAN][127], s[HUE_CYAN][63], s[HUE_RED][127],
                  s[HUE_RED][63], s[HUE_GREEN][127], s[HUE_GREEN][63], s[HUE_BLUE][127],
                  s[HUE_BLUE][63]);
        DiagPrint("%i colours total available\n", t.colours);
    }
    setup.starlightLevel = StarlightLevelFor(t.colours);
    setup.built = true;
    return rc;
}

int DitherChannelSetUp(DitherChannel &channel, const ShadeTable &table, int32_t stepCount,
                       std::span<const int32_t> brightness, std::span<int32_t> errorRows,
                       int32_t r) {
    const ShadeTable shades = table; // `table` may be the channel's own
    channel = DitherChannel();
    // Every pick indexes the brightness table with a shade and the error rows
    // with x + reach: refuse what would let either run outside.
    const bool shadesAreIndexes = std::all_of(shades.begin(), shades.end(), [](int32_t index) {
        return index >= 0 && index < MAX_COLOURS;
    });
    if (r < 1 || r > INT32_MAX / 4 || !shadesAreIndexes ||
        brightness.size() < static_cast<std::size_t>(MAX_COLOURS) ||
        errorRows.size() < 2 * DitherRowLength(r))
        return -1;
    const std::size_t length = DitherRowLength(r);
    channel.shades = shades;
    channel.noiseRange = NoiseRange(stepCount);
    channel.carry = 0;
    channel.reach = r + 1;
    channel.inherited = errorRows.subspan(0, length);
    channel.below = errorRows.subspan(length, length);
    channel.brightness = brightness;
    return 0;
}

void DitherRowStart(DitherChannel &channel) {
    channel.carry = 0;
    std::fill(channel.below.begin(), channel.below.end(), 0);
}

void DitherRowEnd(DitherChannel &channel) {
    std::copy(channel.below.begin(), channel.below.end(), channel.inherited.begin());
}

int32_t DitherPick(DitherChannel &channel, int32_t x, int32_t level) {
    if (x <= -channel.reach || x >= channel.reach)
        return channel.shades[static_cast<std::size_t>(std::clamp(level, 0, 255) / 2)];
    const int32_t range = channel.noiseRange;
    channel.carry += static_cast<int32_t>(LRAND(static_cast<uint32_t>(range))) - range / 2;

    const std::size_t at = static_cast<std::size_t>(x + channel.reach);
    const int32_t v = std::clamp(channel.carry + level + channel.inherited[at], 0, 255);
    const int32_t index = channel.shades[v / 2];
    assert(index >= 0 && index < MAX_COLOURS);

    const int32_t error = v - channel.brightness[index];
    const int32_t left = 3 * error / 16;
    const int32_t under = 5 * error / 16;
    const int32_t right = error / 16;
    channel.below[at - 1] += left;
    channel.below[at] += under;
    channel.below[at + 1] += right;
    channel.carry = error - left - under - right;
    return index;
}
