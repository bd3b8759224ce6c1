// Event semaphores and the process-wide critical section (see sync.h).
#include "platform/sync.h"

#include <chrono>

void PostEvent(EventSemaphore &sem) {
    {
        std::lock_guard<std::mutex> guard(sem.lock);
        sem.posted = true;
        sem.postCount++;
    }
    // The waiters are woken after the lock is released; each one checks `posted` again under the
    // lock before it returns.
    sem.changed.notify_all();
}

uint32_t ResetEvent(EventSemaphore &sem) {
    std::lock_guard<std::mutex> guard(sem.lock);
    // The count is read and cleared under the same lock as the post, so each post is counted by
    // exactly one reset.
    uint32_t count = sem.postCount;
    sem.posted = false;
    sem.postCount = 0;
    return count;
}

void WaitEvent(EventSemaphore &sem) {
    std::unique_lock<std::mutex> guard(sem.lock);
    // The predicate sends a spurious wake-up back to waiting, and returns at once when the
    // semaphore is already posted.
    sem.changed.wait(guard, [&] { return sem.posted; });
}

int WaitEventFor(EventSemaphore &sem, int64_t timeoutMs) {
    std::unique_lock<std::mutex> guard(sem.lock);
    // wait_for gives the predicate's last value, so a post that lands just as the time runs out
    // still counts as posted.
    bool posted = sem.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                       [&] { return sem.posted; });
    return posted ? 0 : 1;
}

bool EventIsPosted(EventSemaphore &sem) {
    std::lock_guard<std::mutex> guard(sem.lock);
    return sem.posted;
}

std::mutex &ProcessCriticalSection() {
    static std::mutex criticalSection;
    return criticalSection;
}
