// The signal module with real signals sent to the test process: the first
// termination signal reaches the callback on the signal thread and wakes
// waits on the wake descriptor, whatever thread it was sent to; a second
// ends the process by its default action.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "platform/signals.h"

namespace {

std::atomic<int> callbackSignal{0};
std::atomic<bool> callbackOnSignalThread{false};
pthread_t mainThread;

void RecordSignal(int signalNumber) {
    callbackOnSignalThread = !pthread_equal(pthread_self(), mainThread);
    callbackSignal = signalNumber;
}

// Waits until `fd` is readable; false after ten seconds.
bool Readable(int fd) {
    pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 10000) == 1;
}

TEST(Signals, FirstSignalReachesTheCallbackAndTheWakeDescriptor) {
    mainThread = pthread_self();
    ASSERT_EQ(BlockTerminationSignals(), 0);
    EXPECT_EQ(TerminationWakeFd(), -1);
    ASSERT_EQ(StartSignalThread(RecordSignal), 0);
    ASSERT_GE(TerminationWakeFd(), 0);
    EXPECT_EQ(TerminationSignal(), 0);
    // Sent from a thread started afterwards, which inherits the blocked mask.
    std::thread other([] { kill(getpid(), SIGINT); });
    other.join();
    ASSERT_TRUE(Readable(TerminationWakeFd()));
    EXPECT_EQ(TerminationSignal(), SIGINT);
    // The callback runs after the wake descriptor is written.
    for (int i = 0; i < 10000 && callbackSignal == 0; i++)
        usleep(1000);
    EXPECT_EQ(callbackSignal, SIGINT);
    EXPECT_TRUE(callbackOnSignalThread);
    EXPECT_TRUE(Readable(TerminationWakeFd())) << "stays readable";
    StopSignalThread();
    EXPECT_EQ(TerminationWakeFd(), -1);
}

TEST(SignalsDeathTest, SecondSignalEndsTheProcessByItsDefaultAction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            BlockTerminationSignals();
            StartSignalThread(nullptr);
            kill(getpid(), SIGTERM);
            Readable(TerminationWakeFd());
            // A library's handler (as REXX installs one) must not catch it.
            signal(SIGHUP, [](int) { _exit(3); });
            kill(getpid(), SIGHUP);
            for (;;)
                pause();
        },
        testing::KilledBySignal(SIGHUP), "");
}

} // namespace
