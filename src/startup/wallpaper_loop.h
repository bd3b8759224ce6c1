// The pieces of the batch renderer's wallpaper mode (terrova-render --every):
// the interval it takes, the wait for the next whole multiple of it on the
// calendar clock that a termination signal ends at once, and the user's
// command run after each picture is written.
//
// The wait runs on the window thread between drawing cycles and ends at once
// when the signal thread's wake descriptor becomes readable. It is a timer on
// the calendar clock (a CLOCK_REALTIME timerfd with an absolute deadline), so
// it follows a clock that is set, and a moment that passed while the machine
// was suspended is taken as it wakes; libfaketime, which fakes the time of a process for tests,
// moves such a timer along with the clock it reports. A timer descriptor
// and poll, rather than a condition variable, also keep the wait free of
// locks that a library intercepting the waits could hide from the thread
// sanitizer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The range of --every, in seconds.
constexpr int32_t kMinWallpaperSeconds = 10;
constexpr int32_t kMaxWallpaperSeconds = 86400;

// Reads the interval of --every: a whole number of seconds (decimal digits
// only) from kMinWallpaperSeconds to kMaxWallpaperSeconds. Returns 0 with
// `seconds` set, or -1 (`seconds` unchanged). Any thread.
int ParseWallpaperSeconds(std::string_view text, int32_t &seconds);

// Results of WaitForMoment.
constexpr int kMomentReached = 0;
constexpr int kMomentWoken = 1;   // `wakeFd` became readable first
constexpr int kMomentFailed = -1; // no timer could be made (errno set)

// Waits until the calendar clock reaches `moment` (seconds since the epoch)
// or `wakeFd` (TerminationWakeFd; -1 for none) is readable, whichever comes
// first; a readable `wakeFd` wins when both are. Any thread.
int WaitForMoment(int64_t moment, int wakeFd);

// Results of RunWallpaperCommand.
constexpr int kWallpaperCommandDone = 0;
constexpr int kWallpaperCommandFailed = -1;    // with a message
constexpr int kWallpaperCommandAbandoned = -2; // a termination signal came while it ran

// Runs `command` with /bin/sh -c in a child process whose environment is ours
// with TERROVA_OUTPUT set to `outputPath`, and waits for it to end. The child
// starts with no signal blocked and SIGINT, SIGTERM, SIGHUP and SIGPIPE at
// their default actions, whatever this process has blocked or ignored; our
// own descriptors that must not reach it are opened close-on-exec. When
// `wakeFd` (TerminationWakeFd) becomes readable first, the wait is given up
// and the child is left to finish on its own. Returns kWallpaperCommandDone
// when the command exited with 0; kWallpaperCommandFailed with a message in
// `failure` when it could not be started, exited with another status or was
// ended by a signal; kWallpaperCommandAbandoned. Any thread.
int RunWallpaperCommand(const std::string &command, const std::string &outputPath, int wakeFd,
                        std::string &failure);
