// Shared thread plumbing and the drawing thread's priority (see threads.h).
#include "runtime/threads.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "diag/diag_print.h"
#include "model/display_settings.h"

EventSemaphore drawReady;
EventSemaphore drawGo;
EventSemaphore drawRequest;
EventSemaphore commandTaken;
EventSemaphore commandReady;
std::mutex surfaceMutex;
RelaxedAtomic<uint8_t> drawInterrupt{0};
RelaxedAtomic<uint8_t> redrawPending{0};
std::atomic<uint8_t> errorPending{0};

namespace {

// Kernel thread id of the drawing thread; 0 until it registers.
RelaxedAtomic<pid_t> drawingThreadId{0};

// The nice value used for the idle-time class where SCHED_IDLE is refused.
constexpr int kWeakestNice = 19;

} // namespace

void RegisterDrawingThread() {
    drawingThreadId = static_cast<pid_t>(syscall(SYS_gettid));
}

int SetDrawPriority(DrawPriority priority) {
    pid_t tid = drawingThreadId;
    if (tid == 0) return -1;
    sched_param param{};
    param.sched_priority = 0;
    int policy = priority == DrawPriority::IdleTime ? SCHED_IDLE : SCHED_OTHER;
    if (sched_setscheduler(tid, policy, &param) == 0) return 0;
    int err = errno;
    if (priority == DrawPriority::IdleTime && setpriority(PRIO_PROCESS, tid, kWeakestNice) == 0)
        return 0;
    if (displaySettings.DIAG) DiagPrint("Draw priority change refused: %s\n", std::strerror(err));
    return -1;
}
