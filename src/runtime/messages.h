// The numbers of the private window messages that the threads post to the
// client window and to the command dialog. They count from WM_USER, the
// window system's first user message number.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

constexpr uint32_t UM_STARTUP = WM_USER + 0;
constexpr uint32_t UM_DRAWDONE = WM_USER + 1;
constexpr uint32_t UM_NOMAP = WM_USER + 3;
constexpr uint32_t UM_TIMEZONE = WM_USER + 4;
constexpr uint32_t UM_DRAWERROR = WM_USER + 5;
constexpr uint32_t UM_REDRAW = WM_USER + 6;
constexpr uint32_t UM_CALCRESET = WM_USER + 10;
constexpr uint32_t UM_CALCTRACK = WM_USER + 11;
constexpr uint32_t UM_CALCHIDE = WM_USER + 12;
constexpr uint32_t UM_RUNCOMMAND = WM_USER + 20;
constexpr uint32_t UM_COMMANDDONE = WM_USER + 21;
constexpr uint32_t UM_HALT = WM_USER + 22;
constexpr uint32_t UM_FOCUSENTRY = WM_USER + 23;
constexpr uint32_t UM_MACROSTART = WM_USER + 30;
constexpr uint32_t UM_MACROEND = WM_USER + 31;
constexpr uint32_t UM_DESKTOPON = WM_USER + 40;
constexpr uint32_t UM_DESKTOPOFF = WM_USER + 41;

// A menu check, enable or menu-bar change made off the window thread, for the
// window thread to show on both menus: p1 the change kind, p2 the item id.
constexpr uint32_t UM_MENUCHANGE = WM_USER + 50;

// Help topics: WM_USER + the help string id (512 to 534, even), 4608 to 4630.
constexpr uint32_t kFirstHelpStringId = 512;
constexpr uint32_t kLastHelpStringId = 534;
constexpr uint32_t UM_HELP(uint32_t helpStringId) {
    return WM_USER + helpStringId;
}
