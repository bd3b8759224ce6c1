// Dispatch of the window-system calls to the chosen implementation.
#include "platform/window_system.h"

#include <atomic>

namespace {
std::atomic<const WindowSystemOps *> active{nullptr};
}

void WsSetImplementation(const WindowSystemOps *ops) {
    active.store(ops);
}

int WsPostMessage(uint32_t msg, intptr_t p1, intptr_t p2) {
    const WindowSystemOps *ops = active.load();
    return ops ? ops->postMessage(msg, p1, p2) : -1;
}

int WsRunLoop(WindowProcedure procedure) {
    const WindowSystemOps *ops = active.load();
    return ops ? ops->runLoop(procedure) : -1;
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
    return ops ? ops->beginPaint(update) : -1;
}

void WsEndPaint() {
    const WindowSystemOps *ops = active.load();
    if (ops) ops->endPaint();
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
    return ops ? ops->messageBox(title, text, icon, buttons) : -1;
}
