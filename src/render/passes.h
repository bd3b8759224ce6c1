// The drawing passes run by the drawing thread's cycle, in this order:
// background, grid, (graphics, text), globe. Each returns kPassComplete, or
// kPassInterrupted when it stopped because drawInterrupt was set (its work
// flag then stays set, so a later cycle does the work), or kPassRefused when
// the drawing state does not fit its surfaces and nothing was drawn.
#pragma once

#include "render/draw_state.h"

constexpr int kPassComplete = 0;
constexpr int kPassInterrupted = 1;
constexpr int kPassRefused = -1;

// Refills the flatmap outside the globe disc with the remembered background
// colour, shows it, has the window repaint the strips, clears Partback.
int BackgroundPass(DrawState &ds);

// Draws the dotted meridians (partlon), parallels and circles (partlat) on the
// overlay; clears each flag once its half is drawn.
int GridPass(DrawState &ds);

// Draws the lines of the draw list not yet on the overlay and every line of
// the track list as great-circle segments from the pen, which starts at
// latitude 0, longitude 0 and moves to every entry in turn. Sets `text` and
// clears the marks' drawn flags so the marks go on top again. Clears
// `graphics` unless drawInterrupt was set meanwhile.
int GraphicsPass(DrawState &ds);

// Draws the marks not yet on the overlay: marker symbols (MARKERS), labels
// (LABELS) and clock times (CLOCKS, with a known time zone) in their fonts.
// Marks are flagged drawn only while all three are on. Clears `text` unless
// drawInterrupt was set meanwhile.
int TextPass(DrawState &ds);

// Computes every pel of the globe disc into the flatmap, top row first from
// resumeRows, transferring rows as they are finished. Refuses a radius outside
// 1..511, a missing world map, surfaces or error array not made for the
// radius, and a resume point outside the disc.
int GlobePass(DrawState &ds);

// The half-width of disc row y: isqrt(r(r + 1) - y^2) with the warm-started
// square root, as every pass computes it.
int32_t DiscHalfWidth(const DrawState &ds, int32_t y);

// Degrees between the dots of a grid line on a globe of diameter d: 1 from
// 360 pels, 2 from 180, else 5.
int32_t GridDotStep(int32_t d);
