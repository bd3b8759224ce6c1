// Headless window system: message queue, one timer, and an in-memory screen.
//
// Messages are kept in order; a paint request is queued once however often the
// window is invalidated, and the timer ticks only when no message waits, as a
// real window system generates its low-priority messages. The screen is a
// bitmap of the client size guarded by the twin's own lock: it is the back
// buffer of the layer's rules (window_system.h), so the drawing and window
// threads may copy to it and paint it at the same time, and no operation ever
// waits for the window thread. The thread rules themselves (window-thread-only
// painting, message boxes handed to the loop) are checked by the layer
// (window_system.cpp) for every implementation.
//
// The frame, its menus, the pointer and the boxes exist only as records: each
// operation that changes them writes a line to a call log that tests read, and
// the answers of the questions and the file chooser, the pointer's place and
// the screen are set by the test beforehand. The frame has fixed decorations
// (kBorder on three sides, a title bar and, while shown, a menu bar on top).
#include "platform/headless_window.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/bitmap.h"
#include "platform/standard_colours.h"
#include "platform/terminal_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// The headless frame's decorations in pels.
constexpr int32_t kBorder = 4;
constexpr int32_t kTitleBar = 24;
constexpr int32_t kMenuBar = 20;

// The answers of a fresh twin: a 1024 x 768 screen, and the shell placing a
// new window's frame at 64, 64 with a 640 x 480 frame.
constexpr int32_t kDefaultScreenWidth = 1024;
constexpr int32_t kDefaultScreenHeight = 768;
constexpr WsRect kDefaultFrame = {64, 224, 704, 704};

// The check and enable state of one id in the two menu copies.
struct MenuItemRecord {
    bool checked[2] = {false, false};
    bool enabled[2] = {true, true};
};

struct QueuedMessage {
    uint32_t msg;
    intptr_t p1, p2;
};

struct HeadlessState {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<QueuedMessage> queue;
    bool paintQueued = false;
    int32_t timerPeriodMs = 0; // 0: stopped
    Clock::time_point nextTick;
    Bitmap screen;
    int32_t width = 0, height = 0;
    std::string title;

    // The recorded desktop: see headless_window.h.
    std::vector<std::string> calls;
    bool menusCreated = false;
    bool menuBarShown = false;
    std::map<int32_t, MenuItemRecord> menuItems;
    WsPointerShape pointer = WsPointerShape::Arrow;
    WsPointerInfo pointerInfo{};
    int32_t screenWidth = kDefaultScreenWidth, screenHeight = kDefaultScreenHeight;
    WsRect defaultFrame = kDefaultFrame;
    WsRect frame = kDefaultFrame;
    WsFrameState frameState = kFrameNormal;
    bool active = false;
    bool keepBelow = false;
    bool programIcon = false;
    WsBelow below = WsBelow::Desktop;
    std::deque<WsAnswer> answers;
    int fileResult = kWsFileCancelled;
    std::string fileName;
    std::string lastBoxTitle, lastBoxText;
};

HeadlessState &State() {
    static HeadlessState state;
    return state;
}

// Appends a line to the call log; the caller holds the lock.
void Record(HeadlessState &s, std::string line) {
    s.calls.push_back(std::move(line));
}

// The height the frame adds above the client area; the caller holds the lock.
int32_t TopDecoration(const HeadlessState &s) {
    return kTitleBar + (s.menusCreated && s.menuBarShown ? kMenuBar : 0);
}

// The frame rectangle around a client area of width x height whose frame
// keeps its present left and top edges; the caller holds the lock.
WsRect FrameAroundClient(const HeadlessState &s, int32_t width, int32_t height) {
    const int32_t frameWidth = width + 2 * kBorder;
    const int32_t frameHeight = height + kBorder + TopDecoration(s);
    return {s.frame.left, s.frame.top - frameHeight, s.frame.left + frameWidth, s.frame.top};
}

// Forward: resizes the picture and posts WM_SIZE; the caller holds the lock.
void ResizeClient(HeadlessState &s, int32_t width, int32_t height);

// Appends a message; the caller holds the lock.
void Enqueue(HeadlessState &s, uint32_t msg, intptr_t p1, intptr_t p2) {
    s.queue.push_back({msg, p1, p2});
    s.arrived.notify_one();
}

int PostMessage(uint32_t msg, intptr_t p1, intptr_t p2) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Enqueue(s, msg, p1, p2);
    return 0;
}

// Takes the next message, waiting for one or for the timer. Returns it.
QueuedMessage NextMessage(HeadlessState &s) {
    std::unique_lock<std::mutex> guard(s.lock);
    for (;;) {
        if (!s.queue.empty()) {
            QueuedMessage m = s.queue.front();
            s.queue.pop_front();
            if (m.msg == WM_PAINT) s.paintQueued = false;
            return m;
        }
        if (s.timerPeriodMs > 0) {
            Clock::time_point now = Clock::now();
            if (now >= s.nextTick) {
                s.nextTick = now + std::chrono::milliseconds(s.timerPeriodMs);
                return {WM_TIMER, kWindowTimerId, 0};
            }
            s.arrived.wait_until(guard, s.nextTick);
        } else {
            s.arrived.wait(guard);
        }
    }
}

int RunLoop(WindowProcedure procedure) {
    HeadlessState &s = State();
    for (;;) {
        QueuedMessage m = NextMessage(s);
        if (m.msg == WM_QUIT) return 0;
        procedure(m.msg, m.p1, m.p2);
    }
}

int StartTimer(int32_t periodMs) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.timerPeriodMs = periodMs < 1 ? 1 : periodMs;
    s.nextTick = Clock::now() + std::chrono::milliseconds(s.timerPeriodMs);
    s.arrived.notify_one();
    return 0;
}

int StopTimer() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.timerPeriodMs = 0;
    return 0;
}

void ClientSize(int32_t &width, int32_t &height) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    width = s.width;
    height = s.height;
}

int BeginPaint(WsRect &update) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    update = {0, 0, s.width, s.height};
    return 0;
}

void EndPaint() {}

// Clips `r` to the screen; false when nothing is left.
bool ClipToScreen(const HeadlessState &s, WsRect &r) {
    r.left = std::max(r.left, 0);
    r.bottom = std::max(r.bottom, 0);
    r.right = std::min(r.right, s.width);
    r.top = std::min(r.top, s.height);
    return r.left < r.right && r.bottom < r.top;
}

int FillRect(const WsRect &rect, int32_t colourCode) {
    int index = StandardColourIndex(colourCode);
    if (index < 0) return -1;
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    WsRect r = rect;
    if (!ClipToScreen(s, r)) return 0;
    for (int32_t y = r.bottom; y < r.top; y++) {
        uint8_t *row = s.screen.pels.data() + static_cast<std::size_t>(y) * s.screen.rowBytes;
        std::fill(row + r.left, row + r.right, static_cast<uint8_t>(index));
    }
    return 0;
}

int CopyRows(const Bitmap &source, int32_t sourceX, int32_t sourceY, const WsRect &target) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Clip the target to the screen and to the source, moving both corners alike.
    int32_t left = std::max({target.left, 0, target.left - sourceX});
    int32_t bottom = std::max({target.bottom, 0, target.bottom - sourceY});
    int32_t right = std::min({target.right, s.width, target.left - sourceX + source.width});
    int32_t top = std::min({target.top, s.height, target.bottom - sourceY + source.height});
    for (int32_t y = bottom; y < top; y++) {
        int32_t fromRow = sourceY + (y - target.bottom);
        int32_t fromCol = sourceX + (left - target.left);
        const uint8_t *from =
            source.pels.data() + static_cast<std::size_t>(fromRow) * source.rowBytes + fromCol;
        uint8_t *to = s.screen.pels.data() + static_cast<std::size_t>(y) * s.screen.rowBytes + left;
        std::copy(from, from + (right - left), to);
    }
    return 0;
}

void Invalidate() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.paintQueued) return;
    s.paintQueued = true;
    Enqueue(s, WM_PAINT, 0, 0);
}

void SetTitle(const char *title) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.title = title;
}

// Reached on the window thread, or while no loop runs (the layer hands boxes
// of other threads to the loop). The box is one line "TITLE: TEXT" on
// standard error. The text comes from outside (MESSAGE, command results
// quoting what was typed): its control and escape bytes are shown escaped,
// its line breaks kept.
int MessageBox(const char *title, const char *text, BoxIcon, BoxButtons) {
    std::fprintf(stderr, "%s: %s\n", EscapeForTerminal(title).c_str(),
                 EscapeForTerminal(text, true).c_str());
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Record(s, std::string("messageBox ") + title);
    s.lastBoxTitle = title;
    s.lastBoxText = text;
    return 0;
}

int CreateMenus(const WsMenuSpec &spec) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.menuItems.clear();
    for (int32_t i = 0; i < spec.entryCount; i++)
        s.menuItems[spec.entries[i].id] = MenuItemRecord{};
    s.menusCreated = true;
    s.menuBarShown = true;
    Record(s, "createMenus " + std::to_string(spec.entryCount) + " " +
                  std::to_string(spec.acceleratorCount));
    return 0;
}

int SetMenuItem(int32_t id, WsMenuAttribute attribute, bool on) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto item = s.menuItems.find(id);
    if (item == s.menuItems.end()) return -1;
    bool *copies =
        attribute == WsMenuAttribute::Checked ? item->second.checked : item->second.enabled;
    copies[0] = copies[1] = on;
    Record(s, "setMenuItem " + std::to_string(id) +
                  (attribute == WsMenuAttribute::Checked ? " checked " : " enabled ") +
                  (on ? "1" : "0"));
    return 0;
}

int ShowMenuBar(bool shown) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.menusCreated) return -1;
    Record(s, std::string("showMenuBar ") + (shown ? "1" : "0"));
    if (s.menuBarShown == shown) return 0;
    // The frame keeps its place and size; the client area takes or gives
    // the bar's height.
    s.menuBarShown = shown;
    ResizeClient(s, s.width, s.height + (shown ? -kMenuBar : kMenuBar));
    return 0;
}

int PopUpMenu(int32_t x, int32_t y) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.menusCreated) return -1;
    Record(s, "popUpMenu " + std::to_string(x) + " " + std::to_string(y));
    return 0;
}

int SetPointer(WsPointerShape shape) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.pointer != shape)
        Record(s, shape == WsPointerShape::CrossHair ? "setPointer crosshair" : "setPointer arrow");
    s.pointer = shape;
    return 0;
}

int QueryPointer(WsPointerInfo &info) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    info = s.pointerInfo;
    return 0;
}

int ScreenSize(int32_t &width, int32_t &height) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    width = s.screenWidth;
    height = s.screenHeight;
    return 0;
}

int DefaultPlacement(WsRect &frame) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    frame = s.defaultFrame;
    return 0;
}

int FrameRect(WsRect &frame) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    frame = s.frame;
    return 0;
}

int FrameForClient(const WsRect &client, WsRect &frame) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    frame = {client.left - kBorder, client.bottom - kBorder, client.right + kBorder,
             client.top + TopDecoration(s)};
    return 0;
}

int PlaceFrame(const WsRect &frame) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Record(s, "placeFrame " + std::to_string(frame.left) + " " + std::to_string(frame.bottom) +
                  " " + std::to_string(frame.right) + " " + std::to_string(frame.top));
    s.frame = frame;
    const int32_t width = frame.right - frame.left - 2 * kBorder;
    const int32_t height = frame.top - frame.bottom - kBorder - TopDecoration(s);
    if (width != s.width || height != s.height) ResizeClient(s, width, height);
    return 0;
}

// Changes the frame's state, posting WM_MINMAXFRAME when it changes; the
// caller holds the lock.
void ChangeFrameState(HeadlessState &s, WsFrameState state) {
    if (s.frameState == state) return;
    s.frameState = state;
    Enqueue(s, WM_MINMAXFRAME, state, 0);
}

// Activates or deactivates the frame, posting WM_ACTIVATE when it changes;
// the caller holds the lock.
void ChangeActive(HeadlessState &s, bool active) {
    if (s.active == active) return;
    s.active = active;
    Enqueue(s, WM_ACTIVATE, active ? 1 : 0, 0);
}

int FrameAction(WsFrameOp action) {
    static constexpr const char *kNames[] = {"Show",    "Activate", "Minimize",  "Maximize",
                                             "Restore", "ToBottom", "KeepBelow", "NoKeepBelow"};
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Record(s, std::string("frameAction ") + kNames[static_cast<int>(action)]);
    switch (action) {
    case WsFrameOp::Show:
        break;
    case WsFrameOp::Activate:
        ChangeActive(s, true);
        break;
    case WsFrameOp::Minimize:
        ChangeFrameState(s, kFrameMinimized);
        ChangeActive(s, false);
        break;
    case WsFrameOp::Maximize:
        ChangeFrameState(s, kFrameMaximized);
        break;
    case WsFrameOp::Restore:
        ChangeFrameState(s, kFrameNormal);
        break;
    case WsFrameOp::ToBottom:
        ChangeActive(s, false);
        break;
    case WsFrameOp::KeepBelow:
        s.keepBelow = true;
        break;
    case WsFrameOp::NoKeepBelow:
        s.keepBelow = false;
        break;
    }
    return 0;
}

int SetFrameIcon(bool programIcon) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Record(s, std::string("setFrameIcon ") + (programIcon ? "1" : "0"));
    s.programIcon = programIcon;
    return 0;
}

WsBelow WindowBelow() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.below;
}

WsAnswer Question(const char *title, const char *, WsQuestionButtons buttons, BoxIcon) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Record(s, std::string("question ") + title);
    if (s.answers.empty())
        return buttons == WsQuestionButtons::YesNo ? WsAnswer::No : WsAnswer::Cancel;
    const WsAnswer answer = s.answers.front();
    s.answers.pop_front();
    return answer;
}

void Alarm(WsAlarmKind kind) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Record(s, kind == WsAlarmKind::Warning ? "alarm warning" : "alarm note");
}

int ChooseFile(const char *title, const char *okText, const char *pattern, std::string &fullName) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Record(s, std::string("chooseFile ") + title + "|" + okText + "|" + pattern);
    if (s.fileResult == kWsFileChosen) fullName = s.fileName;
    return s.fileResult;
}

constexpr WindowSystemOps kHeadlessOps = {
    PostMessage,  RunLoop,          StartTimer,  StopTimer,      ClientSize, BeginPaint,
    EndPaint,     FillRect,         CopyRows,    Invalidate,     SetTitle,   MessageBox,
    CreateMenus,  SetMenuItem,      ShowMenuBar, PopUpMenu,      SetPointer, QueryPointer,
    ScreenSize,   DefaultPlacement, FrameRect,   FrameForClient, PlaceFrame, FrameAction,
    SetFrameIcon, WindowBelow,      Question,    Alarm,          ChooseFile,
};

void ResizeClient(HeadlessState &s, int32_t width, int32_t height) {
    s.width = std::max(width, 0);
    s.height = std::max(height, 0);
    BitmapRelease(s.screen);
    if (s.width > 0 && s.height > 0 && BitmapCreate(s.screen, s.width, s.height) != kBitmapDone) {
        s.width = 0;
        s.height = 0;
    }
    Enqueue(s, WM_SIZE, 0, static_cast<intptr_t>(s.width | (s.height << 16)));
}

// Puts the recorded desktop back as a fresh twin has it (no menus, the
// default screen, the frame around the present client area at the default
// place, nothing recorded or queued to answer); the caller holds the lock.
void HeadlessResetDesktopLocked(HeadlessState &s) {
    s.calls.clear();
    s.menusCreated = false;
    s.menuBarShown = false;
    s.menuItems.clear();
    s.pointer = WsPointerShape::Arrow;
    s.pointerInfo = {};
    s.screenWidth = kDefaultScreenWidth;
    s.screenHeight = kDefaultScreenHeight;
    s.defaultFrame = kDefaultFrame;
    s.frame = kDefaultFrame;
    s.frame = FrameAroundClient(s, s.width, s.height);
    s.frameState = kFrameNormal;
    s.active = false;
    s.keepBelow = false;
    s.programIcon = false;
    s.below = WsBelow::Desktop;
    s.answers.clear();
    s.fileResult = kWsFileCancelled;
    s.fileName.clear();
    s.lastBoxTitle.clear();
    s.lastBoxText.clear();
}

} // namespace

const WindowSystemOps *HeadlessWindowSystem() {
    return &kHeadlessOps;
}

void HeadlessSetClientSize(int32_t width, int32_t height) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    ResizeClient(s, width, height);
    s.frame = FrameAroundClient(s, s.width, s.height);
}

int HeadlessScreenCopy(Bitmap &out) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    BitmapRelease(out);
    if (s.width == 0 || s.height == 0) return 0;
    int rc = BitmapCreate(out, s.width, s.height);
    if (rc != kBitmapDone) return rc;
    out.pels = s.screen.pels;
    return 0;
}

std::string HeadlessTitle() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.title;
}

int32_t HeadlessTimerPeriod() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.timerPeriodMs;
}

void HeadlessReset() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.queue.clear();
    s.paintQueued = false;
    s.timerPeriodMs = 0;
    std::fill(s.screen.pels.begin(), s.screen.pels.end(), 0);
    HeadlessResetDesktopLocked(s);
}

void HeadlessSetScreen(int32_t width, int32_t height, const WsRect &defaultFrame) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.screenWidth = width;
    s.screenHeight = height;
    s.defaultFrame = defaultFrame;
}

void HeadlessSetPointerInfo(const WsPointerInfo &info) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.pointerInfo = info;
}

void HeadlessSetWindowBelow(WsBelow below) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.below = below;
}

void HeadlessQueueAnswer(WsAnswer answer) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.answers.push_back(answer);
}

void HeadlessSetFileChoice(int result, std::string_view fullName) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.fileResult = result;
    s.fileName = fullName;
}

void HeadlessSetActive(bool active) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.active = active;
}

std::vector<std::string> HeadlessCalls() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.calls;
}

void HeadlessClearCalls() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.calls.clear();
}

int HeadlessMenuItem(int32_t id, WsMenuAttribute attribute, HeadlessMenuCopy copy) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto item = s.menuItems.find(id);
    if (item == s.menuItems.end()) return -1;
    const int i = copy == HeadlessMenuCopy::Bar ? 0 : 1;
    return attribute == WsMenuAttribute::Checked ? item->second.checked[i]
                                                 : item->second.enabled[i];
}

bool HeadlessMenuBarShown() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.menusCreated && s.menuBarShown;
}

HeadlessFrame HeadlessFrameSnapshot() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return {s.frame, s.frameState, s.active, s.keepBelow, s.programIcon, s.pointer};
}

HeadlessBox HeadlessLastBox() {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return {s.lastBoxTitle, s.lastBoxText};
}
