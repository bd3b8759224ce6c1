// The client window procedure: the main window's handling of every message
// (size, activation, menu commands and accelerators, the help key, painting,
// the timer, closing, the mouse, the frame's minimize and maximize) and of the
// private messages of the other threads. The work is done by the modules it
// calls: menu_commands (the menu command table), mouse (buttons and pointer
// tracking), placement (window sizes and desktop mode), help_topics,
// window_menus (the menus following the menu model), the command hand-over
// (macros/command_thread.h), and the hooks of the dialogs and the profile
// still to come. It talks to the window-system layer only, so the headless
// twin and the real window share it. UM_STARTUP is the creating program's.
#pragma once

#include <cstdint>

// The procedure to give WsRunLoop.
intptr_t ClientWindowProc(uint32_t msg, intptr_t p1, intptr_t p2);

// Set once the window is placed; size changes are acted on only after that.
void SetWindowReady(bool ready);
