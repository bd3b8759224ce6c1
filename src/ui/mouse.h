// The mouse over the client window: buttons 1 and 2, the double click, and
// pointer tracking (the pointer shape and the calculator's position fields
// follow the pointer over the globe; while tracking, the window timer runs
// for its fast reason and each tick checks whether the pointer has left).
//
// Window thread only.
#pragma once

#include <cstdint>

// WM_BUTTON1DOWN, WM_BUTTON2DOWN at client pel (x, y). Returns 1 (handled),
// or 0 in desktop mode, where a click asks whether to leave it.
intptr_t OnButtonDown(int button, int32_t x, int32_t y);

// WM_BUTTON1DBLCLK at client pel (x, y): the calculator's fixed point. Returns 0.
intptr_t OnButton1DoubleClick(int32_t x, int32_t y);

// WM_MOUSEMOVE at client pel (x, y): starts tracking, then shows the
// position. Returns 0 over the globe, 1 elsewhere (default processing); in
// desktop mode it is ignored (1).
intptr_t OnMouseMove(int32_t x, int32_t y);

// The fast part of a timer tick (after the refresh part): while tracking,
// follows the pointer or stops tracking when it has left the client window;
// otherwise the fast reason serves desktop mode (KeepAtBottom).
void FastTimerTick();

// Stops pointer tracking (deactivation, a menu opened, desktop mode): stops
// the fast timer reason and clears the position. Nothing when not tracking.
void StopPointerTracking();

// Whether the pointer is being tracked (tests).
bool PointerTracking();

// Forgets the tracking state without touching the timer (tests).
void ResetMouse();
