// Sizing and placing the main window: square, full screen and quarter
// screen; what minimizing and maximizing the frame change; and desktop mode,
// in which the window lies below all others and returns there whenever it is
// raised or activated.
//
// Window thread only.
#pragma once

#include <cstdint>

// Sizes the client area to the largest odd square that fits the smaller side
// (at most 1023), keeping the frame's left and top edges. Nothing when the
// client area has that size already.
void MakeSquare();

// Hides the calculator and gives the frame the client area of the whole
// screen (its decorations lie outside the screen), shown, with the icon.
void MakeFullScreen();

// Hides the calculator and gives the frame the middle half of the screen in
// each direction as client area, shown.
void MakeQuarterScreen();

// WM_MINMAXFRAME with the frame's new state (a WsFrameState).
void OnMinMaxFrame(intptr_t state);

// UM_DESKTOPON: disables the four menus, stops pointer tracking, hides the
// dialogs, sends the frame to the bottom, deactivated, and starts the fast
// timer reason that keeps it there.
void EnterDesktopMode();

// The fast timer reason and painting in desktop mode: sends the frame back
// to the bottom when it is active or another window lies below it.
void KeepAtBottom();

// UM_DESKTOPOFF, and the OK answer of the leave question: stops the fast
// reason and pointer tracking, DESKTOP := OFF, enables the menus; a window
// that covers the screen goes back to the shell's default place; activates.
void LeaveDesktopMode();
