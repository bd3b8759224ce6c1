// The stack guard of the macro thread (see stack_guard.h).
#include "macros/stack_guard.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace {

// The zone: 256 KiB, placed an eighth of the stack (at least 1 MiB) above
// its lowest byte. What lies below is left for unwinding and error reports.
constexpr uintptr_t kZoneBytes = 256 * 1024;
constexpr uintptr_t kMinimumReserve = 1024 * 1024;
// The alternate signal stack the fault handler runs on (the faulting stack
// cannot take a signal frame inside the zone).
constexpr std::size_t kAltStackBytes = 256 * 1024;

uintptr_t pageBytes = 4096;
std::once_flag installOnce;
// The SIGSEGV disposition found before ours: faults outside a zone go there.
struct sigaction previousAction;
std::atomic<StackTripHandler> tripHandler{nullptr};
static_assert(std::atomic<StackTripHandler>::is_always_lock_free);

// The calling thread's zone [low, high); both 0 when none is armed. Read by
// the fault handler on the same thread.
thread_local uintptr_t zoneLow = 0;
thread_local uintptr_t zoneHigh = 0;
thread_local volatile sig_atomic_t tripped = 0;

// An alternate signal stack installed by this module for the thread; taken
// down again when the thread ends.
struct AltStack {
    std::unique_ptr<char[]> memory;
    ~AltStack() {
        if (!memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
};
thread_local AltStack altStack;

uintptr_t StackPosition() {
    volatile char here = 0;
    return reinterpret_cast<uintptr_t>(&here);
}

// SIGSEGV handler. A fault inside the thread's zone opens the faulting page
// and, on the first such fault since arming, marks the trip and calls the
// trip handler; the access is then retried and succeeds. (Only once: the
// interpreter's own report of the halt runs deeper still, and a second halt
// raised while it reports the first would start the report over and over.)
// Any other fault restores the previous disposition and returns, so that the
// access faults again and is handled as it would have been.
void OnFault(int, siginfo_t *info, void *) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (zoneLow != 0 && address >= zoneLow && address < zoneHigh) {
        const uintptr_t page = address & ~(pageBytes - 1);
        mprotect(reinterpret_cast<void *>(page), pageBytes, PROT_READ | PROT_WRITE);
        if (tripped == 0) {
            tripped = 1;
            if (StackTripHandler handler = tripHandler.load()) handler();
        }
        return;
    }
    sigaction(SIGSEGV, &previousAction, nullptr);
}

void InstallFaultHandler() {
    pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previousAction);
}

// Gives the thread an alternate signal stack unless it has one (a sanitizer
// runtime installs its own). Returns false when none can be set.
bool EnsureAltStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0) return false;
    if ((current.ss_flags & SS_DISABLE) == 0) return true;
    altStack.memory.reset(new (std::nothrow) char[kAltStackBytes]);
    if (!altStack.memory) return false;
    stack_t mine{};
    mine.ss_sp = altStack.memory.get();
    mine.ss_size = kAltStackBytes;
    if (sigaltstack(&mine, nullptr) != 0) {
        altStack.memory.reset();
        return false;
    }
    return true;
}

} // namespace

bool ArmStackGuard(StackTripHandler onTrip) {
    // The main thread's stack grows on demand into the space below it;
    // protecting pages there would stop that growth.
    if (syscall(SYS_gettid) == getpid()) return false;
    std::call_once(installOnce, InstallFaultHandler);
    tripHandler.store(onTrip);
    tripped = 0;
    if (zoneLow == 0) {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return false;
        void *base = nullptr;
        std::size_t size = 0;
        const int rc = pthread_attr_getstack(&attributes, &base, &size);
        pthread_attr_destroy(&attributes);
        if (rc != 0) return false;
        const uintptr_t lowest = reinterpret_cast<uintptr_t>(base);
        const uintptr_t reserve = std::max<uintptr_t>(size / 8, kMinimumReserve);
        const uintptr_t low = (lowest + reserve + pageBytes - 1) & ~(pageBytes - 1);
        // The zone must lie well below where the thread stands now.
        if (low + kZoneBytes + kZoneBytes > StackPosition()) return false;
        if (!EnsureAltStack()) return false;
        zoneLow = low;
        zoneHigh = low + kZoneBytes;
    }
    if (mprotect(reinterpret_cast<void *>(zoneLow), kZoneBytes, PROT_NONE) != 0) {
        zoneLow = zoneHigh = 0;
        return false;
    }
    return true;
}

void DisarmStackGuard() {
    if (zoneLow == 0) return;
    mprotect(reinterpret_cast<void *>(zoneLow), kZoneBytes, PROT_READ | PROT_WRITE);
    zoneLow = zoneHigh = 0;
}

bool TakeStackGuardTrip() {
    const bool was = tripped != 0;
    tripped = 0;
    return was;
}

unsigned long StackGuardHeadroom() {
    if (zoneHigh == 0) return 0;
    return static_cast<unsigned long>(StackPosition() - zoneHigh);
}
