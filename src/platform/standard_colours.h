// The sixteen standard colours and where they sit in every display palette.
//
// Colour codes (model/display_settings.h) name the classic 16-colour default
// table. Every display palette we use begins with these sixteen colours in the
// order below, so a colour code maps to the same palette index whatever the
// palette's size, and an overlay bitmap of standard colours needs no palette
// of its own.
#pragma once

#include <cstdint>

struct Rgb {
    uint8_t r, g, b;
};

struct StandardColour {
    int32_t code; // colour code
    Rgb rgb;
};

// Palette index i holds kStandardColours[i].
constexpr StandardColour kStandardColours[16] = {
    {-2, {255, 255, 255}}, // white
    {-1, {0, 0, 0}},       // black
    {1, {0, 0, 255}},      // blue
    {2, {255, 0, 0}},      // red
    {3, {255, 0, 255}},    // pink
    {4, {0, 255, 0}},      // green
    {5, {0, 255, 255}},    // cyan
    {6, {255, 255, 0}},    // yellow
    {8, {128, 128, 128}},  // gray
    {9, {0, 0, 128}},      // dark blue
    {10, {128, 0, 0}},     // dark red
    {11, {128, 0, 128}},   // purple
    {12, {0, 128, 0}},     // dark green
    {13, {0, 128, 128}},   // dark cyan
    {14, {128, 128, 0}},   // brown
    {15, {204, 204, 204}}, // pale gray
};

// The palette index of a colour code, or -1 for a value that is no colour code.
constexpr int StandardColourIndex(int32_t code) {
    for (int i = 0; i < 16; i++)
        if (kStandardColours[i].code == code) return i;
    return -1;
}
