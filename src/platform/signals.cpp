// Termination signals taken by one thread from a signalfd (see signals.h).
//
// The signal thread polls two descriptors: the signalfd, and a stop eventfd
// that StopSignalThread writes. The wake descriptor is a second eventfd that
// the thread writes once, on the first signal, and nobody ever reads, so it
// stays readable for every poll that includes it.
#include "platform/signals.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> firstSignal{0};
std::atomic<int> wakeFd{-1};

// Owned by the thread that starts and stops the signal thread.
struct SignalThreadState {
    int signalFd = -1;
    int stopFd = -1;
    std::thread thread;
};
SignalThreadState state;

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Ends the process by the default action of `signalNumber`, as if the signal
// had never been blocked or caught (a library may have installed a handler).
[[noreturn]] void EndByDefaultAction(int signalNumber) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber); // not reached: the default action terminates
}

void CloseIfOpen(int &fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// The signal thread: takes each signal from the signalfd until told to stop.
void SignalLoop(int signalFd, int stopFd, int wake, TerminationCallback onFirst) {
    for (;;) {
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue; // EINTR: nothing reaches this thread, but be safe
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        signalfd_siginfo info{};
        if (read(signalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
        const int number = static_cast<int>(info.ssi_signo);
        int expected = 0;
        if (!firstSignal.compare_exchange_strong(expected, number)) EndByDefaultAction(number);
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(wake, &one, sizeof one);
        if (onFirst != nullptr) onFirst(number);
    }
}

} // namespace

int BlockTerminationSignals() {
    sigset_t set = TerminationSet();
    int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return 0;
}

int StartSignalThread(TerminationCallback onFirst) {
    assert(!state.thread.joinable());
    sigset_t set = TerminationSet();
    // A signal not blocked here would also go to its handler, not only to us.
    [[maybe_unused]] sigset_t current;
    assert(pthread_sigmask(SIG_BLOCK, nullptr, &current) == 0 && sigismember(&current, SIGINT) &&
           sigismember(&current, SIGTERM) && sigismember(&current, SIGHUP));
    state.signalFd = signalfd(-1, &set, SFD_CLOEXEC);
    state.stopFd = eventfd(0, EFD_CLOEXEC);
    int wake = eventfd(0, EFD_CLOEXEC);
    if (state.signalFd < 0 || state.stopFd < 0 || wake < 0) {
        CloseIfOpen(state.signalFd);
        CloseIfOpen(state.stopFd);
        CloseIfOpen(wake);
        return -1;
    }
    wakeFd = wake;
    try {
        state.thread = std::thread(SignalLoop, state.signalFd, state.stopFd, wake, onFirst);
    } catch (...) {
        wakeFd = -1;
        CloseIfOpen(state.signalFd);
        CloseIfOpen(state.stopFd);
        CloseIfOpen(wake);
        return -1;
    }
    return 0;
}

void StopSignalThread() {
    if (!state.thread.joinable()) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(state.stopFd, &one, sizeof one);
    state.thread.join();
    int wake = wakeFd.exchange(-1);
    CloseIfOpen(wake);
    CloseIfOpen(state.signalFd);
    CloseIfOpen(state.stopFd);
}

int TerminationSignal() {
    return firstSignal.load();
}

int TerminationWakeFd() {
    return wakeFd.load();
}
