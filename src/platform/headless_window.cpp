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
#include "platform/headless_window.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/bitmap.h"
#include "platform/standard_colours.h"
#include "platform/terminal_text.h"

namespace {

using Clock = std::chrono::steady_clock;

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
};

HeadlessState &State() {
    static HeadlessState state;
    return state;
}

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
    return 0;
}

constexpr WindowSystemOps kHeadlessOps = {
    PostMessage, RunLoop,  StartTimer, StopTimer,  ClientSize, BeginPaint,
    EndPaint,    FillRect, CopyRows,   Invalidate, SetTitle,   MessageBox,
};

} // namespace

const WindowSystemOps *HeadlessWindowSystem() {
    return &kHeadlessOps;
}

void HeadlessSetClientSize(int32_t width, int32_t height) {
    HeadlessState &s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.width = std::max(width, 0);
    s.height = std::max(height, 0);
    BitmapRelease(s.screen);
    if (s.width > 0 && s.height > 0 && BitmapCreate(s.screen, s.width, s.height) != kBitmapDone) {
        s.width = 0;
        s.height = 0;
    }
    Enqueue(s, WM_SIZE, 0, static_cast<intptr_t>(s.width | (s.height << 16)));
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
}
