// The drawing surfaces: creation and release, clearing the overlay, the row
// transfer that merges overlay and flatmap into the mapper bitmap and copies
// finished rows to the window, and the painting of the client window.
#pragma once

#include <cstdint>

#include "render/draw_state.h"

// Creates the surfaces for diameter d (3..1023, odd) when no mapper bitmap
// exists: mapper and sprite bitmaps, the mapper filled with the remembered
// background colour and published, the window filled with it, the flatmap
// read from the mapper. Sets freshSurfaces, Newsprite and drawn and clears
// Partback. Returns 0, or -1 after reporting the failure (the cycle is then
// abandoned and no mapper is published).
int CreateSurfaces(DrawState &ds, int32_t d);

// Fills the overlay with pale gray, publishes it and learns transparentIndex.
void ClearOverlay(DrawState &ds);

// Merges flatmap rows top down to bottom (inclusive, kept to the rows the
// surfaces hold; nothing when top < bottom) with the overlay into the mapper
// bitmap and copies them to the window: at the bottom row, and with SHOWDRAW
// on whenever more than 166 ms passed since the last copy. Returns after the
// row during which drawInterrupt was found set. Returns 0, or -1 after a
// reported failure (drawInterrupt set). Drawing thread. Each row write and
// each copy holds surfaceMutex; the copy (WsCopyRows) only writes the window
// system's back buffer and never waits for the window thread, so painting
// waits for at most one row.
int TransferRows(DrawState &ds, int32_t top, int32_t bottom);

// Releases the bitmaps and arrays (size change, program end). Any thread;
// takes surfaceMutex.
void ReleaseSurfaces();

// Paints the client window: the globe square from the mapper bitmap and the
// strips around it in the background colour. Window thread, on WM_PAINT (or
// any thread while no message loop runs). Holds surfaceMutex from the start
// to the end of painting while it calls the window system (WsBeginPaint,
// WsFillRect, WsCopyRows, WsEndPaint): none of them waits for another thread,
// and the drawing thread holds the mutex only for one row at a time, so the
// wait is short and cannot close a cycle.
void PaintClient();
