// The sixteen standard colours and where they sit in every display palette.
//
// Colour codes name the classic 16-colour default table; every layer that
// speaks of colours uses them (the settings record, the shade tables, the
// bitmaps). Every display palette we use begins with these sixteen colours in
// the order below, so a colour code maps to the same palette index whatever
// the palette's size, and an overlay bitmap of standard colours needs no
// palette of its own.
#pragma once

#include <cstdint>

// Colour codes: indexes of the classic 16-colour default table. 0 and 7 never occur.
constexpr int32_t COLOUR_WHITE = -2;
constexpr int32_t COLOUR_BLACK = -1;
constexpr int32_t COLOUR_BLUE = 1;
constexpr int32_t COLOUR_RED = 2;
constexpr int32_t COLOUR_PINK = 3;
constexpr int32_t COLOUR_GREEN = 4;
constexpr int32_t COLOUR_CYAN = 5;
constexpr int32_t COLOUR_YELLOW = 6;
constexpr int32_t COLOUR_GRAY = 8;
constexpr int32_t COLOUR_DARKBLUE = 9;
constexpr int32_t COLOUR_DARKRED = 10;
constexpr int32_t COLOUR_PURPLE = 11;
constexpr int32_t COLOUR_DARKGREEN = 12;
constexpr int32_t COLOUR_DARKCYAN = 13;
constexpr int32_t COLOUR_BROWN = 14;
constexpr int32_t COLOUR_PALEGRAY = 15;

struct Rgb {
    uint8_t r, g, b;
};

struct StandardColour {
    int32_t code; // colour code
    Rgb rgb;
};

// Palette index i holds kStandardColours[i].
constexpr StandardColour kStandardColours[16] = {
    {COLOUR_WHITE, {255, 255, 255}}, {COLOUR_BLACK, {0, 0, 0}},
    {COLOUR_BLUE, {0, 0, 255}},      {COLOUR_RED, {255, 0, 0}},
    {COLOUR_PINK, {255, 0, 255}},    {COLOUR_GREEN, {0, 255, 0}},
    {COLOUR_CYAN, {0, 255, 255}},    {COLOUR_YELLOW, {255, 255, 0}},
    {COLOUR_GRAY, {128, 128, 128}},  {COLOUR_DARKBLUE, {0, 0, 128}},
    {COLOUR_DARKRED, {128, 0, 0}},   {COLOUR_PURPLE, {128, 0, 128}},
    {COLOUR_DARKGREEN, {0, 128, 0}}, {COLOUR_DARKCYAN, {0, 128, 128}},
    {COLOUR_BROWN, {128, 128, 0}},   {COLOUR_PALEGRAY, {204, 204, 204}},
};

// The palette index of a colour code, or -1 for a value that is no colour code.
constexpr int StandardColourIndex(int32_t code) {
    for (int i = 0; i < 16; i++)
        if (kStandardColours[i].code == code) return i;
    return -1;
}
