// Event semaphores and the process-wide critical section.
//
// An event semaphore is either reset or posted. Posting a posted semaphore
// changes nothing but its post count; it stays posted until it is reset, and a
// wait on a posted semaphore returns at once. This is the hand-shake between
// the window thread, the drawing thread and the command thread.
//
// The process-wide critical section is one mutex. Writers of values that belong
// together (the view centre, the time-zone offsets, the client size, list links)
// and the drawing thread's snapshot of the settings hold it while they copy.
// Nothing waits on a semaphore or posts a window message while holding it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

struct EventSemaphore {
    std::mutex lock;
    std::condition_variable changed;
    bool posted = false;
    uint32_t postCount = 0; // posts since the last reset
};

// Posts the semaphore and wakes every waiter.
void PostEvent(EventSemaphore &sem);

// Resets the semaphore. Returns the number of posts since the previous reset
// (0 when it was already reset).
uint32_t ResetEvent(EventSemaphore &sem);

// Waits until the semaphore is posted; returns at once if it already is.
void WaitEvent(EventSemaphore &sem);

// As WaitEvent, but gives up after timeoutMs milliseconds.
// Returns 0 when posted, 1 on time-out.
int WaitEventFor(EventSemaphore &sem, int64_t timeoutMs);

// True when the semaphore is posted (a snapshot: it may change at once).
bool EventIsPosted(EventSemaphore &sem);

// The process-wide critical section.
std::mutex &ProcessCriticalSection();

// Holds the process-wide critical section for the guard's lifetime.
class CriticalSectionGuard {
  public:
    CriticalSectionGuard() : guard_(ProcessCriticalSection()) {}
    CriticalSectionGuard(const CriticalSectionGuard &) = delete;
    CriticalSectionGuard &operator=(const CriticalSectionGuard &) = delete;

  private:
    std::lock_guard<std::mutex> guard_;
};
