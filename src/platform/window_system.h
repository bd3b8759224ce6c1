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
// | WsCreateMenus,     | window thread only               | no                                |
// | WsSetMenuItem,     |                                  |                                   |
// | WsShowMenuBar,     |                                  |                                   |
// | WsPopUpMenu        |                                  | no; the menu stays open after it  |
// |                    |                                  | returns, its choice comes later   |
// |                    |                                  | as WM_COMMAND                     |
// | WsSetPointer,      | window thread only               | no                                |
// | WsQueryPointer     |                                  |                                   |
// | WsScreenSize,      | window thread only               | no                                |
// | WsDefaultPlacement,|                                  |                                   |
// | WsFrameRect,       |                                  |                                   |
// | WsFrameForClient,  |                                  |                                   |
// | WsPlaceFrame,      |                                  |                                   |
// | WsFrameAction,     |                                  |                                   |
// | WsSetFrameIcon,    |                                  |                                   |
// | WsWindowBelow      |                                  |                                   |
// | WsQuestion         | window thread only               | yes, until the user answers (the  |
// |                    |                                  | loop runs on inside it)           |
// | WsChooseFile       | window thread only               | yes, until the user closes it     |
// | WsAlarm            | any thread                       | no                                |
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
#include <string>

struct Bitmap;

// Message numbers of the window system itself (the classic numbering).
// Positions of mouse messages are client pels counted from the lower-left
// corner of the client window: p1 = x, p2 = y.
constexpr uint32_t WM_SIZE = 0x0007;            // p1: 0, p2: new width | height << 16
constexpr uint32_t WM_ACTIVATE = 0x000D;        // p1: 1 activated, 0 deactivated
constexpr uint32_t WM_COMMAND = 0x0020;         // p1: menu item id, p2: a WsCommandSource
constexpr uint32_t WM_HELP = 0x0022;            // the help key; p1, p2: 0
constexpr uint32_t WM_PAINT = 0x0023;           // the client needs painting
constexpr uint32_t WM_TIMER = 0x0024;           // p1: timer id
constexpr uint32_t WM_CLOSE = 0x0029;           // the user (or a command) asks to close
constexpr uint32_t WM_QUIT = 0x002A;            // ends the message loop
constexpr uint32_t WM_MENUSELECT = 0x0034;      // a menu opened or an item is under the
                                                // pointer; p1: item id or 0
constexpr uint32_t WM_SAVEAPPLICATION = 0x003E; // the session ends (logout, SIGTERM): save
                                                // and end, as on WM_CLOSE
constexpr uint32_t WM_MINMAXFRAME = 0x0046;     // the frame's new state; p1: a WsFrameState
constexpr uint32_t WM_MOUSEMOVE = 0x0070;       // p1 = x, p2 = y
constexpr uint32_t WM_BUTTON1DOWN = 0x0071;     // p1 = x, p2 = y
constexpr uint32_t WM_BUTTON1DBLCLK = 0x0073;   // p1 = x, p2 = y
constexpr uint32_t WM_BUTTON2DOWN = 0x0074;     // p1 = x, p2 = y
constexpr uint32_t WM_USER = 0x1000;            // first private message number

// Where a WM_COMMAND came from (its p2).
enum WsCommandSource : intptr_t { kFromMenu = 1, kFromAccelerator = 2 };

// The frame's state, as WM_MINMAXFRAME reports it.
enum WsFrameState : intptr_t { kFrameNormal = 0, kFrameMinimized = 1, kFrameMaximized = 2 };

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

// One entry of the menu the layer builds (the menu table's rows, handed down
// by the client side): an item with its command id, or a submenu whose
// entries name it as their parent. Entries come depth first, each menu's in
// display order; parent 0 is the menu bar. Texts are UTF-8 with "~" before
// the mnemonic letter and an optional tab before a hint shown at the right.
// An id may stand in several menus; state changes reach every copy of it.
struct WsMenuEntry {
    int32_t id;
    int32_t parent;
    bool submenu;
    const char *text;
};

// A key combination that gives WM_COMMAND (p2 kFromAccelerator) with its
// command: "Ctrl+Alt+F3", "Escape", "Ctrl+Break". The help key (F1) gives
// WM_HELP of its own and is not listed.
struct WsAccelerator {
    const char *keys;
    int32_t command;
};

// What WsCreateMenus builds: the menu bar and the pop-up menu are two copies
// of the same entries; `rightAligned` names a top-level menu that stands at
// the right end of the bar (0: none).
struct WsMenuSpec {
    const WsMenuEntry *entries;
    int32_t entryCount;
    const WsAccelerator *accelerators;
    int32_t acceleratorCount;
    int32_t rightAligned;
};

// Which attribute WsSetMenuItem changes.
enum class WsMenuAttribute { Checked, Enabled };

// Pointer shapes over the client window.
enum class WsPointerShape { Arrow, CrossHair };

// Where the pointer is: its position on the screen (pels from the screen's
// lower-left corner); whether the window under it is the program's frame;
// and, when it is, its position in client pels from the client window's
// lower-left corner (possibly outside the client window: negative, or not
// below its width and height).
struct WsPointerInfo {
    int32_t screenX, screenY;
    bool overFrame;
    int32_t clientX, clientY;
};

// Changes of the frame's state and place in the z-order.
enum class WsFrameOp {
    Show,        // shown, not activated
    Activate,    // shown and made the active window
    Minimize,    // each of these three ends in a WM_MINMAXFRAME
    Maximize,    //   when the state changes
    Restore,     //
    ToBottom,    // shown, to the bottom of the z-order, deactivated
    KeepBelow,   // asks the window manager to keep it below other windows
    NoKeepBelow, // ends KeepBelow
};

// The window that lies just below the frame in the z-order.
enum class WsBelow { None, Desktop, Other };

// Question boxes: the buttons offered, and the answers.
enum class WsQuestionButtons {
    YesNo,      // No is the default button
    OkCancel,   // OK is the default
    RetryCancel // Retry is the default
};
enum class WsAnswer { Yes = 1, No, Ok, Cancel, Retry };

// Alarms sounded by WsAlarm.
enum class WsAlarmKind { Warning, Note };

// Results of WsChooseFile.
constexpr int kWsFileChosen = 0;
constexpr int kWsFileCancelled = 1;
constexpr int kWsFileDialogFailed = -1;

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
    // Menus, pointer, placement, questions, alarms and the file chooser: see
    // the Ws... functions of the same names below.
    int (*createMenus)(const WsMenuSpec &spec);
    int (*setMenuItem)(int32_t id, WsMenuAttribute attribute, bool on);
    int (*showMenuBar)(bool shown);
    int (*popUpMenu)(int32_t x, int32_t y);
    int (*setPointer)(WsPointerShape shape);
    int (*queryPointer)(WsPointerInfo &info);
    int (*screenSize)(int32_t &width, int32_t &height);
    int (*defaultPlacement)(WsRect &frame);
    int (*frameRect)(WsRect &frame);
    int (*frameForClient)(const WsRect &client, WsRect &frame);
    int (*placeFrame)(const WsRect &frame);
    int (*frameAction)(WsFrameOp action);
    int (*setFrameIcon)(bool programIcon);
    WsBelow (*windowBelow)();
    WsAnswer (*question)(const char *title, const char *text, WsQuestionButtons buttons,
                         BoxIcon icon);
    void (*alarm)(WsAlarmKind kind);
    int (*chooseFile)(const char *title, const char *okText, const char *pattern,
                      std::string &fullName);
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

// ---- Menus. Window thread only; each returns 0, -1 when the window system
// is not set up or the request cannot be met, or kWsWrongThread.

// Builds the menu bar and the pop-up menu from `spec` (both copies show every
// entry, all enabled and unchecked, the bar shown) and installs the
// accelerators. Called once, before the window is shown.
int WsCreateMenus(const WsMenuSpec &spec);

// Sets or clears the checked or enabled attribute of every entry with `id`
// (an item or a submenu) in both copies. -1 when no entry has the id.
int WsSetMenuItem(int32_t id, WsMenuAttribute attribute, bool on);

// Shows or hides the frame's menu bar; the client area grows or shrinks by
// its height (a WM_SIZE follows when the client size changes). The pop-up
// copy stays usable either way.
int WsShowMenuBar(bool shown);

// Opens the pop-up copy with its top-left corner at client point (x, y)
// (client pels from the lower-left corner), moved as needed to lie wholly on
// the screen, usable with both mouse buttons and the keyboard. Returns at once.
int WsPopUpMenu(int32_t x, int32_t y);

// ---- Pointer. Window thread only.

// Sets the pointer shape shown over the client window.
int WsSetPointer(WsPointerShape shape);

// Reads where the pointer is now (see WsPointerInfo).
int WsQueryPointer(WsPointerInfo &info);

// ---- Placement. Window thread only. Rectangles on the screen count in pels
// from the screen's lower-left corner; a frame rectangle includes the frame's
// borders, title bar and menu bar.

// The screen's size in pels.
int WsScreenSize(int32_t &width, int32_t &height);

// The frame rectangle the shell would give a new window of this program.
int WsDefaultPlacement(WsRect &frame);

// The frame's rectangle now.
int WsFrameRect(WsRect &frame);

// The frame rectangle whose client area is exactly `client` (with the frame's
// present decorations and menu bar); it may reach beyond the screen.
int WsFrameForClient(const WsRect &client, WsRect &frame);

// Moves and sizes the frame to `frame`. A WM_SIZE follows when the client
// size changes.
int WsPlaceFrame(const WsRect &frame);

// Shows, activates, minimizes, maximizes, restores or lowers the frame (see
// WsFrameOp). Activation changes arrive as WM_ACTIVATE.
int WsFrameAction(WsFrameOp action);

// Gives the frame the program's icon (true) or none (false).
int WsSetFrameIcon(bool programIcon);

// The window just below the frame in the z-order; WsBelow::None when it
// cannot be told.
WsBelow WsWindowBelow();

// ---- Boxes, alarms and the file chooser.

// Asks a question in a modal box owned by the frame and returns the button
// chosen; closing the box otherwise gives No or Cancel. Window thread only
// (No or Cancel, the box unasked, and a counted violation from another thread).
WsAnswer WsQuestion(const char *title, const char *text, WsQuestionButtons buttons, BoxIcon icon);

// Sounds the warning or the note alarm. Any thread; never blocks.
void WsAlarm(WsAlarmKind kind);

// Shows a modal file chooser for opening a file, titled `title`, with the
// OK button reading `okText`, listing the files matching `pattern` (as
// "*.trv") first. On kWsFileChosen `fullName` holds the chosen file's full
// name; kWsFileCancelled when the user closed it otherwise,
// kWsFileDialogFailed when it could not be shown. Window thread only.
int WsChooseFile(const char *title, const char *okText, const char *pattern, std::string &fullName);
