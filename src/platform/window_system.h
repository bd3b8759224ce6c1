// The window-system layer: the few services of a windowing system that the
// program uses, behind one narrow interface with two implementations.
//
// - headless (headless_window.cpp): the client window is an in-memory picture
//   of indexed pels; the message loop runs on the thread that calls it; the
//   one window timer fires from that loop. Tests and the batch renderer use it.
// - GTK 3: the same calls over a real window (built on top of this interface).
//
// One client window exists. Its procedure receives every message with two
// parameters. Messages may be posted from any thread; the loop runs on the
// window thread. Window coordinates count in pels from the lower-left corner.
// Rectangles include their left and bottom edges and exclude right and top.
// Colours of fills are colour codes; copies move palette indexes.
#pragma once

#include <cstdint>

struct Bitmap;

// Message numbers of the window system itself (the classic numbering).
constexpr uint32_t WM_SIZE = 0x0007;  // p1: 0, p2: new width | height << 16
constexpr uint32_t WM_PAINT = 0x0023; // the client needs painting
constexpr uint32_t WM_TIMER = 0x0024; // p1: timer id
constexpr uint32_t WM_CLOSE = 0x0029; // the user (or a command) asks to close
constexpr uint32_t WM_QUIT = 0x002A;  // ends the message loop
constexpr uint32_t WM_USER = 0x1000;  // first private message number

// The one timer of the client window.
constexpr intptr_t kWindowTimerId = 32766;

struct WsRect {
    int32_t left, bottom, right, top;
};

// The client window procedure: one message, its two parameters, a result.
using WindowProcedure = intptr_t (*)(uint32_t msg, intptr_t p1, intptr_t p2);

// Message box styles: the icon and the buttons.
enum class BoxIcon { Information, Warning, Error };
enum class BoxButtons { Ok, Cancel };

// An implementation of the layer: a table of its operations.
struct WindowSystemOps {
    int (*postMessage)(uint32_t msg, intptr_t p1, intptr_t p2);
    int (*runLoop)(WindowProcedure procedure);
    int (*startTimer)(int32_t periodMs);
    int (*stopTimer)();
    void (*clientSize)(int32_t &width, int32_t &height);
    int (*beginPaint)(WsRect &update);
    void (*endPaint)();
    int (*fillRect)(const WsRect &rect, int32_t colourCode);
    int (*copyRows)(const Bitmap &source, int32_t sourceX, int32_t sourceY, const WsRect &target);
    void (*invalidate)();
    void (*setTitle)(const char *title);
    int (*messageBox)(const char *title, const char *text, BoxIcon icon, BoxButtons buttons);
};

// Chooses the implementation; called once at start-up before any other call.
void WsSetImplementation(const WindowSystemOps *ops);

// Posts a message to the client window. Any thread. Returns 0, or -1 when no
// loop can take it (the window system is not set up).
int WsPostMessage(uint32_t msg, intptr_t p1, intptr_t p2);

// Runs the message loop on the calling thread, handing every message to
// `procedure`, until WM_QUIT is taken. Returns 0.
int WsRunLoop(WindowProcedure procedure);

// Starts (or restarts with a new period) the window timer; any thread.
int WsStartTimer(int32_t periodMs);
int WsStopTimer();

// The client window's size in pels.
void WsClientSize(int32_t &width, int32_t &height);

// Painting, on the window thread while handling WM_PAINT: beginPaint gives the
// rectangle that needs painting; endPaint marks it painted.
int WsBeginPaint(WsRect &update);
void WsEndPaint();

// Fills a rectangle of the client window with a colour code. Returns 0, or -1
// for a value that is no colour code. Clipped to the window.
int WsFillRect(const WsRect &rect, int32_t colourCode);

// Copies the pels of `source` whose lower-left corner is (sourceX, sourceY)
// into the rectangle `target` of the client window (same width and height).
// Clipped to both. Returns 0, or -1 when the copy cannot be made.
int WsCopyRows(const Bitmap &source, int32_t sourceX, int32_t sourceY, const WsRect &target);

// Marks the whole client window as needing a paint (a WM_PAINT follows).
void WsInvalidate();

// Sets the title of the frame window.
void WsSetTitle(const char *title);

// Shows a modal message box and returns when the user has closed it. The
// headless twin writes "TITLE: TEXT" to standard error and returns at once.
int WsMessageBox(const char *title, const char *text, BoxIcon icon, BoxButtons buttons);
