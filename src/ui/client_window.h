// The client window procedure: the main window's handling of size changes,
// painting, the timer, closing, the drawing thread's messages and the command
// hand-over (UM_RUNCOMMAND, UM_COMMANDDONE, UM_HALT; see
// macros/command_thread.h for its state). It talks to
// the window-system layer only, so the headless twin and the real window share
// it.
#pragma once

#include <cstdint>

// The procedure to give WsRunLoop.
intptr_t ClientWindowProc(uint32_t msg, intptr_t p1, intptr_t p2);

// Set once the window is placed; size changes are acted on only after that.
void SetWindowReady(bool ready);
