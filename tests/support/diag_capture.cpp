// A private diagnostic queue for a test (see diag_capture.h).
#include "support/diag_capture.h"

#include <unistd.h>

#include <atomic>

#include "diag/diag_print.h"

std::string UniqueDiagQueueName(std::string_view what) {
    static std::atomic<int> counter{0};
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
    // the insert that "literal" + std::string makes.
    std::string name = "/terrova-test.";
    name.append(what).append(".").append(std::to_string(getpid()));
    name.append(".").append(std::to_string(counter++));
    return name;
}

DiagCapture::DiagCapture(std::string_view what) : name(UniqueDiagQueueName(what)) {
    queue = DiagQueueCreate(name);
    if (ok()) SetDiagQueueName(name);
}

DiagCapture::~DiagCapture() {
    SetDiagQueueName(kNoDiagQueue);
    if (ok()) mq_close(queue);
    mq_unlink(name.c_str());
}

std::vector<std::string> DiagCapture::Lines(int timeoutMs) {
    std::vector<std::string> lines;
    DiagElement e;
    while (Receive(e, timeoutMs) == 1)
        lines.emplace_back(e.text);
    return lines;
}

int DiagCapture::Receive(DiagElement &element, int timeoutMs) {
    if (!ok()) return -1;
    return DiagQueueReceive(queue, element, timeoutMs);
}
