// A private diagnostic queue for a test: while a DiagCapture lives, every
// DiagPrint line of this process goes to a queue of its own (named after the
// process and a counter, so parallel test programs never share one), and the
// test reads the lines back. Destroying it points DiagPrint at a queue that
// does not exist (so later lines go nowhere, not to a real viewer) and
// removes the queue.
//
// One DiagCapture at a time per process: the queue name is process-wide.
// Construct and destroy it on one thread; Lines and Receive may be called
// from any one thread at a time.
#pragma once

#include <mqueue.h>

#include <string>
#include <string_view>
#include <vector>

#include "diag/diag_queue.h"

// The queue name DiagPrint is left with after a capture ends: one that no
// viewer creates.
constexpr std::string_view kNoDiagQueue = "/terrova-test.none";

// A queue name no other test program and no earlier call of this process
// uses: "/terrova-test.<what>.<pid>.<n>". For a test that lets another
// process (the viewer) create the queue. Any thread.
std::string UniqueDiagQueueName(std::string_view what);

struct DiagCapture {
    // Creates the queue UniqueDiagQueueName(what) and points DiagPrint at it. ok() tells whether
    // the queue could be made (errno then set).
    explicit DiagCapture(std::string_view what = "diag");
    ~DiagCapture();
    DiagCapture(const DiagCapture &) = delete;
    DiagCapture &operator=(const DiagCapture &) = delete;

    bool ok() const { return queue != (mqd_t)-1; }

    // The texts of the lines that arrive before the queue stays empty for
    // timeoutMs milliseconds, oldest first; the queue is empty afterwards.
    std::vector<std::string> Lines(int timeoutMs = 20);

    // One element, as DiagQueueReceive gives it (1, 0 on time-out, -1).
    int Receive(DiagElement &element, int timeoutMs);

    std::string name;
    mqd_t queue = (mqd_t)-1;
};
