// The headless implementation of the window-system layer: a client window
// that is an in-memory picture of palette indexes, for tests and for the batch
// renderer. See window_system.h for the interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_system.h"

struct Bitmap;

// The operations table to give WsSetImplementation.
const WindowSystemOps *HeadlessWindowSystem();

// Sets the client size (the picture is cleared to index 0) and posts WM_SIZE.
// Sides below 0 are taken as 0.
void HeadlessSetClientSize(int32_t width, int32_t height);

// Copies the client picture into `out` (an empty bitmap when the size is 0).
// Returns 0, or a negative bitmap result code when `out` cannot be made.
int HeadlessScreenCopy(Bitmap &out);

// The title last set.
std::string HeadlessTitle();

// The period of the running timer in milliseconds, or 0 when it is stopped.
int32_t HeadlessTimerPeriod();

// Forgets queued messages, stops the timer and clears the picture (tests).
// Also puts the recorded desktop back as a fresh twin has it: no menus, a
// 1024 x 768 screen, the frame at the default place around the present client
// area, inactive and normal, the window below it the desktop, the pointer
// nowhere over the frame, no answers queued, the call log empty.
void HeadlessReset();

// The recorded desktop. Every operation that changes the frame, its menus,
// the pointer shape or asks the user writes one line to the call log:
//   "createMenus ENTRIES ACCELERATORS", "setMenuItem ID checked|enabled 0|1",
//   "showMenuBar 0|1", "popUpMenu X Y", "setPointer arrow|crosshair" (on a
//   change of shape), "placeFrame LEFT BOTTOM RIGHT TOP",
//   "frameAction Show|Activate|Minimize|Maximize|Restore|ToBottom|KeepBelow|
//   NoKeepBelow", "setFrameIcon 0|1", "question TITLE", "messageBox TITLE",
//   "alarm warning|note", "chooseFile TITLE|OKTEXT|PATTERN".
// The frame has fixed decorations: 4 pels on the left, right and bottom, a
// 24-pel title bar and, while shown, a 20-pel menu bar. Placing the frame or
// showing and hiding the bar resizes the client area (with WM_SIZE); frame
// actions post WM_MINMAXFRAME and WM_ACTIVATE when they change the state.
std::vector<std::string> HeadlessCalls();
void HeadlessClearCalls();

// The answers the twin gives: the screen's size and the shell's default
// frame rectangle; where the pointer is; the window below the frame.
void HeadlessSetScreen(int32_t width, int32_t height, const WsRect &defaultFrame);
void HeadlessSetPointerInfo(const WsPointerInfo &info);
void HeadlessSetWindowBelow(WsBelow below);

// Queues the answer of the next question box. With none queued a question is
// answered No (Yes/No) or Cancel (the others).
void HeadlessQueueAnswer(WsAnswer answer);

// What the file chooser answers from now on (kWsFileCancelled at reset).
void HeadlessSetFileChoice(int result, std::string_view fullName);

// Sets whether the twin takes its frame as active, without a message.
void HeadlessSetActive(bool active);

// The two copies of the menu.
enum class HeadlessMenuCopy { Bar, PopUp };

// One attribute of `id` in one copy: 1 or 0, or -1 when no entry has the id.
int HeadlessMenuItem(int32_t id, WsMenuAttribute attribute, HeadlessMenuCopy copy);

// Whether menus exist and the menu bar is shown.
bool HeadlessMenuBarShown();

// The frame as the twin holds it.
struct HeadlessFrame {
    WsRect rect;
    WsFrameState state;
    bool active;
    bool keepBelow;
    bool programIcon;
    WsPointerShape pointer;
};
HeadlessFrame HeadlessFrameSnapshot();

// The title and text of the last message box shown.
struct HeadlessBox {
    std::string title, text;
};
HeadlessBox HeadlessLastBox();
