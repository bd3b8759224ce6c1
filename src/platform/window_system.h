// The window-system layer: the few services of a windowing system that the
// program uses, behind one narrow interface with two implementations.
//
// - headless (headless_window.cpp): the client window is an in-memory picture
//   of indexed pels; the message loop runs on the thread that calls it; the
//   one window timer fires from that loop. Tests and the batch renderer use it.
// - GTK 3: the same calls over a real window (built on top of this interface).
//
// One client window exists. Its procedure receives every message with two
// parameters. Window coordinates count in pels from the lower-left corner.
// Rectangles include their left and bottom edges and exclude right and top.
// Colours of fills are colour codes; copies move palette indexes.
//
// Threads. The window thread is the thread that runs WsRunLoop; a toolkit
// such as GTK may be touched on that thread only. The drawing thread copies
// rows to the window while the window thread paints, and the command thread
// shows message boxes, so the layer promises:
//
// | Operation          | Callers                          | May block?                        |
// |--------------------|----------------------------------|-----------------------------------|
// | WsSetImplementation| start-up, before any other call  | no                                |
// | WsRunLoop          | the window thread (its caller    | runs the loop until WM_QUIT; one  |
// |                    | becomes it)                      | loop at a time                    |
// | WsPostMessage      | any thread                       | no                                |
// | WsStartTimer,      | any thread                       | no; never waits for the window    |
// | WsStopTimer        |                                  | thread                            |
// | WsClientSize       | any thread                       | no; the size the layer last knew  |
// | WsBeginPaint,      | window thread only, while it     | no                                |
// | WsEndPaint         | handles WM_PAINT                 |                                   |
// | WsFillRect,        | any thread: the window thread    | only on the layer's own lock,     |
// | WsCopyRows         | while painting, the drawing      | held briefly; never waits for the |
// |                    | thread at any time               | window thread                     |
// | WsInvalidate       | any thread                       | no                                |
// | WsSetTitle         | any thread                       | no; takes effect on the window    |
// |                    |                                  | thread soon after                 |
// | WsMessageBox       | the window thread, or another    | yes, until the user closes it     |
// |                    | thread (the command thread)      |                                   |
//
// What a backend does to keep these promises: fills and copies go into a back
// buffer of the client window under the backend's own lock; outside painting
// the backend hands the repaint of that area to the window thread (for GTK an
// idle callback queueing a draw of the back buffer), and the window shows the
// back buffer whenever the toolkit asks it to draw. A copy therefore never
// waits for the window thread, so the drawing thread may make it while it
// holds surfaceMutex, which the window thread's painting takes too (lock
// order: surfaceMutex, then the layer's lock; the layer never takes a lock of
// its callers and never calls the window procedure while holding its own).
// Title and timer changes from other threads are likewise handed to the
// window thread without waiting.
//
// A message box asked on the window thread is shown there, modally: with a
// real toolkit the loop runs on inside it, so the procedure may be re-entered
// by other messages while the box is up. A message box asked on another
// thread while the loop runs is handed to the window thread, and the caller
// waits for the answer. So a thread may ask for one only while it holds no
// lock that the window thread takes (surfaceMutex, the process critical
// section, the timer's lock), and nothing on the window thread ever waits for
// a thread that may be waiting for it: the drawing thread reports through
// UM_DRAWERROR instead, and the window thread waits for the command thread
// only while that thread is idle. While no loop runs (start-up, the end of the
// run, tests that drive the window side by hand) any thread stands in for the
// window thread and a box is shown at once.
//
// The layer checks the rules it can see: a window-thread-only operation
// called from another thread while the loop runs, or a second loop, does
// nothing, is counted (WsThreadViolations) and written to standard error, and
// returns kWsWrongThread.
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

// The message number WM_USER - 1 is the layer's own: it never reaches the
// client window procedure.

// The result of an operation called from a thread the rules above forbid.
constexpr int kWsWrongThread = -2;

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

// Posts a message to the client window. Any thread; never blocks. Returns 0,
// or -1 when no loop can take it (the window system is not set up).
int WsPostMessage(uint32_t msg, intptr_t p1, intptr_t p2);

// Runs the message loop on the calling thread, which is the window thread
// until the loop ends, handing every message to `procedure`, until WM_QUIT is
// taken. Returns 0; kWsWrongThread (and runs nothing) while a loop runs already.
// Message boxes handed over by other threads are shown between messages, and
// any still waiting when the loop ends are shown before it returns.
int WsRunLoop(WindowProcedure procedure);

// Starts (or restarts with a new period) the window timer; stops it. Any
// thread; neither waits for the window thread.
int WsStartTimer(int32_t periodMs);
int WsStopTimer();

// The client window's size in pels. Any thread; never waits for the window thread.
void WsClientSize(int32_t &width, int32_t &height);

// Painting, on the window thread while handling WM_PAINT: beginPaint gives the
// rectangle that needs painting; endPaint marks it painted. Each returns 0, or
// kWsWrongThread from another thread while the loop runs.
int WsBeginPaint(WsRect &update);
int WsEndPaint();

// Fills a rectangle of the client window with a colour code. Returns 0, or -1
// for a value that is no colour code. Clipped to the window. Any thread (see
// the table above); never waits for the window thread.
int WsFillRect(const WsRect &rect, int32_t colourCode);

// Copies the pels of `source` whose lower-left corner is (sourceX, sourceY)
// into the rectangle `target` of the client window (same width and height).
// Clipped to both. Returns 0, or -1 when the copy cannot be made. Any thread
// (see the table above); never waits for the window thread.
int WsCopyRows(const Bitmap &source, int32_t sourceX, int32_t sourceY, const WsRect &target);

// Marks the whole client window as needing a paint (a WM_PAINT follows). Any
// thread; never blocks.
void WsInvalidate();

// Sets the title of the frame window. Any thread; never waits for the window thread.
void WsSetTitle(const char *title);

// Shows a modal message box and returns the user's answer when it is closed.
// On the window thread, or while no loop runs, it is shown at once; on any
// other thread it is handed to the loop and the caller waits (see above). The
// headless twin writes "TITLE: TEXT" to standard error and answers at once.
int WsMessageBox(const char *title, const char *text, BoxIcon icon, BoxButtons buttons);

// Whether the calling thread is the window thread (the loop's thread), or may
// stand in for it because no loop runs. Any thread.
bool WsOnWindowThread();

// How many calls broke the thread rules so far in this run (tests).
int WsThreadViolations();
