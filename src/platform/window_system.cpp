// Dispatch of the window-system calls to the chosen implementation, and the
// thread rules every implementation shares (see window_system.h): the layer
// knows which thread runs the loop, turns away window-thread-only calls from
// other threads, and hands message boxes asked on other threads to the loop.
#include "platform/window_system.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

std::atomic<const WindowSystemOps *> active{nullptr};

// The layer's own message: message boxes wait to be shown on the window thread.
constexpr uint32_t kShowWaitingBoxes = WM_USER - 1;

// A message box asked on another thread, waiting for the window thread.
struct BoxRequest {
    const char *title;
    const char *text;
    BoxIcon icon;
    BoxButtons buttons;
    int answer = 0;
    bool answered = false;
};

// Who the window thread is, and the boxes waiting for it. All under `lock`.
struct ThreadRoles {
    std::mutex lock;
    std::condition_variable answered;
    bool loopRunning = false;
    std::thread::id windowThread;
    WindowProcedure procedure = nullptr;
    std::deque<BoxRequest *> waitingBoxes;
};

ThreadRoles &Roles() {
    static ThreadRoles roles;
    return roles;
}

std::atomic<int> violations{0};

// Counts and reports a call that broke the thread rules (`what` says how);
// returns kWsWrongThread.
int WrongThread(const char *what) {
    violations.fetch_add(1, std::memory_order_relaxed);
    std::fprintf(stderr, "Terrova window system: %s\n", what);
    return kWsWrongThread;
}

// Whether the calling thread may act as the window thread; the caller holds
// the lock.
bool OnWindowThreadLocked(const ThreadRoles &r) {
    return !r.loopRunning || r.windowThread == std::this_thread::get_id();
}

// Shows the waiting message boxes one after another and answers their
// callers. Window thread. A box shown by a real toolkit runs the loop inside
// it, so this may be re-entered; each box is taken from the queue once.
void ShowWaitingBoxes(const WindowSystemOps *ops) {
    ThreadRoles &r = Roles();
    std::unique_lock<std::mutex> guard(r.lock);
    while (!r.waitingBoxes.empty()) {
        BoxRequest *box = r.waitingBoxes.front();
        r.waitingBoxes.pop_front();
        guard.unlock();
        const int answer = ops->messageBox(box->title, box->text, box->icon, box->buttons);
        guard.lock();
        box->answer = answer;
        box->answered = true;
        r.answered.notify_all();
    }
}

// The procedure the implementation's loop calls: the layer's own message is
// served here, every other one goes to the client's procedure.
intptr_t Dispatch(uint32_t msg, intptr_t p1, intptr_t p2) {
    if (msg == kShowWaitingBoxes) {
        ShowWaitingBoxes(active.load());
        return 0;
    }
    WindowProcedure procedure;
    {
        ThreadRoles &r = Roles();
        std::lock_guard<std::mutex> guard(r.lock);
        procedure = r.procedure;
    }
    return procedure(msg, p1, p2);
}

} // namespace

void WsSetImplementation(const WindowSystemOps *ops) {
    active.store(ops);
}

int WsPostMessage(uint32_t msg, intptr_t p1, intptr_t p2) {
    const WindowSystemOps *ops = active.load();
    return ops ? ops->postMessage(msg, p1, p2) : -1;
}

int WsRunLoop(WindowProcedure procedure) {
    const WindowSystemOps *ops = active.load();
    if (!ops) return -1;
    ThreadRoles &r = Roles();
    bool started = false;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (!r.loopRunning) {
            r.loopRunning = true;
            r.windowThread = std::this_thread::get_id();
            r.procedure = procedure;
            started = true;
        }
    }
    if (!started) return WrongThread("WsRunLoop called while a loop runs");
    const int rc = ops->runLoop(Dispatch);
    {
        std::lock_guard<std::mutex> guard(r.lock);
        r.loopRunning = false;
        r.windowThread = std::thread::id();
        r.procedure = nullptr;
    }
    // Boxes handed over while the loop was ending are shown here, still on the
    // thread that ran it; from now on boxes are shown at once on any thread.
    ShowWaitingBoxes(ops);
    return rc;
}

int WsStartTimer(int32_t periodMs) {
    const WindowSystemOps *ops = active.load();
    return ops ? ops->startTimer(periodMs) : -1;
}

int WsStopTimer() {
    const WindowSystemOps *ops = active.load();
    return ops ? ops->stopTimer() : -1;
}

void WsClientSize(int32_t &width, int32_t &height) {
    const WindowSystemOps *ops = active.load();
    width = height = 0;
    if (ops) ops->clientSize(width, height);
}

int WsBeginPaint(WsRect &update) {
    const WindowSystemOps *ops = active.load();
    if (!ops) return -1;
    if (!WsOnWindowThread()) return WrongThread("WsBeginPaint called off the window thread");
    return ops->beginPaint(update);
}

int WsEndPaint() {
    const WindowSystemOps *ops = active.load();
    if (!ops) return -1;
    if (!WsOnWindowThread()) return WrongThread("WsEndPaint called off the window thread");
    ops->endPaint();
    return 0;
}

int WsFillRect(const WsRect &rect, int32_t colourCode) {
    const WindowSystemOps *ops = active.load();
    return ops ? ops->fillRect(rect, colourCode) : -1;
}

int WsCopyRows(const Bitmap &source, int32_t sourceX, int32_t sourceY, const WsRect &target) {
    const WindowSystemOps *ops = active.load();
    return ops ? ops->copyRows(source, sourceX, sourceY, target) : -1;
}

void WsInvalidate() {
    const WindowSystemOps *ops = active.load();
    if (ops) ops->invalidate();
}

void WsSetTitle(const char *title) {
    const WindowSystemOps *ops = active.load();
    if (ops) ops->setTitle(title);
}

int WsMessageBox(const char *title, const char *text, BoxIcon icon, BoxButtons buttons) {
    const WindowSystemOps *ops = active.load();
    if (!ops) return -1;
    ThreadRoles &r = Roles();
    std::unique_lock<std::mutex> guard(r.lock);
    if (OnWindowThreadLocked(r)) {
        guard.unlock();
        return ops->messageBox(title, text, icon, buttons);
    }
    // Another thread while the loop runs: the window thread shows it. The
    // loop cannot end without answering it, as it shows every waiting box
    // before it returns.
    BoxRequest box{title, text, icon, buttons};
    r.waitingBoxes.push_back(&box);
    guard.unlock();
    ops->postMessage(kShowWaitingBoxes, 0, 0);
    guard.lock();
    r.answered.wait(guard, [&box] { return box.answered; });
    return box.answer;
}

bool WsOnWindowThread() {
    ThreadRoles &r = Roles();
    std::lock_guard<std::mutex> guard(r.lock);
    return OnWindowThreadLocked(r);
}

int WsThreadViolations() {
    return violations.load(std::memory_order_relaxed);
}

namespace {

// The operations table for a window-thread-only call: the active one, or
// nullptr (with `result` set to -1, or to kWsWrongThread after reporting
// `name`) when the call cannot go ahead.
const WindowSystemOps *WindowThreadOps(const char *name, int &result) {
    const WindowSystemOps *ops = active.load();
    if (!ops) {
        result = -1;
        return nullptr;
    }
    if (!WsOnWindowThread()) {
        char what[96];
        std::snprintf(what, sizeof what, "%s called off the window thread", name);
        result = WrongThread(what);
        return nullptr;
    }
    result = 0;
    return ops;
}

} // namespace

int WsCreateMenus(const WsMenuSpec &spec) {
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsCreateMenus", rc);
    return ops ? ops->createMenus(spec) : rc;
}

int WsSetMenuItem(int32_t id, WsMenuAttribute attribute, bool on) {
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsSetMenuItem", rc);
    return ops ? ops->setMenuItem(id, attribute, on) : rc;
}

int WsShowMenuBar(bool shown) {
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsShowMenuBar", rc);
    return ops ? ops->showMenuBar(shown) : rc;
}

int WsPopUpMenu(int32_t x, int32_t y) {
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsPopUpMenu", rc);
    return ops ? ops->popUpMenu(x, y) : rc;
}

int WsSetPointer(WsPointerShape shape) {
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsSetPointer", rc);
    return ops ? ops->setPointer(shape) : rc;
}

int WsQueryPointer(WsPointerInfo &info) {
    info = {};
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsQueryPointer", rc);
    return ops ? ops->queryPointer(info) : rc;
}

int WsScreenSize(int32_t &width, int32_t &height) {
    width = height = 0;
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsScreenSize", rc);
    return ops ? ops->screenSize(width, height) : rc;
}

int WsDefaultPlacement(WsRect &frame) {
    frame = {};
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsDefaultPlacement", rc);
    return ops ? ops->defaultPlacement(frame) : rc;
}

int WsFrameRect(WsRect &frame) {
    frame = {};
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsFrameRect", rc);
    return ops ? ops->frameRect(frame) : rc;
}

int WsFrameForClient(const WsRect &client, WsRect &frame) {
    frame = client;
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsFrameForClient", rc);
    return ops ? ops->frameForClient(client, frame) : rc;
}

int WsPlaceFrame(const WsRect &frame) {
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsPlaceFrame", rc);
    return ops ? ops->placeFrame(frame) : rc;
}

int WsFrameAction(WsFrameOp action) {
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsFrameAction", rc);
    return ops ? ops->frameAction(action) : rc;
}

int WsSetFrameIcon(bool programIcon) {
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsSetFrameIcon", rc);
    return ops ? ops->setFrameIcon(programIcon) : rc;
}

WsBelow WsWindowBelow() {
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsWindowBelow", rc);
    return ops ? ops->windowBelow() : WsBelow::None;
}

WsAnswer WsQuestion(const char *title, const char *text, WsQuestionButtons buttons, BoxIcon icon) {
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsQuestion", rc);
    if (!ops) return buttons == WsQuestionButtons::YesNo ? WsAnswer::No : WsAnswer::Cancel;
    return ops->question(title, text, buttons, icon);
}

void WsAlarm(WsAlarmKind kind) {
    const WindowSystemOps *ops = active.load();
    if (ops) ops->alarm(kind);
}

int WsChooseFile(const char *title, const char *okText, const char *pattern,
                 std::string &fullName) {
    fullName.clear();
    int rc;
    const WindowSystemOps *ops = WindowThreadOps("WsChooseFile", rc);
    return ops ? ops->chooseFile(title, okText, pattern, fullName) : rc;
}
