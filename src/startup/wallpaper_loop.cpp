// The wallpaper mode's interval, wait and command (see wallpaper_loop.h).
#include "startup/wallpaper_loop.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process environment, which CommandEnvironment copies for the child.
extern char **environ;

namespace {

// The '=' is part of the prefix, so only TERROVA_OUTPUT itself matches. For example,
// "TERROVA_OUTPUT_DIR=x" begins "TERROVA_OUTPUT_" and is kept.
constexpr std::string_view kOutputVariable = "TERROVA_OUTPUT=";

// Spawn attributes for the command's child, destroyed with the guard.
struct SpawnAttributes {
    posix_spawnattr_t attributes;
    // Records whether init succeeded, so that destroy runs only on initialised attributes and
    // RunWallpaperCommand refuses to spawn without them.
    bool made = false;
    SpawnAttributes() { made = posix_spawnattr_init(&attributes) == 0; }
    ~SpawnAttributes() {
        if (made) posix_spawnattr_destroy(&attributes);
    }
    SpawnAttributes(const SpawnAttributes &) = delete;
    SpawnAttributes &operator=(const SpawnAttributes &) = delete;
};

// A descriptor closed with the guard.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

// Our environment with TERROVA_OUTPUT set to `outputPath`, as strings.
std::vector<std::string> CommandEnvironment(const std::string &outputPath) {
    std::vector<std::string> entries;
    // Every entry is copied except an existing TERROVA_OUTPUT, so the child sees exactly one, the
    // one appended last.
    for (char **entry = environ; entry != nullptr && *entry != nullptr; entry++) {
        std::string_view text = *entry;
        if (text.substr(0, kOutputVariable.size()) != kOutputVariable) entries.emplace_back(text);
    }
    entries.push_back(std::string(kOutputVariable) + outputPath);
    return entries;
}

// How a wait for the command's child ended.
enum class ChildWait { Ended, Woken, Lost };

// Waits until the child `pid` has ended (its wait status in `status`), or
// until `wakeFd` is readable.
ChildWait WaitForChild(pid_t pid, int wakeFd, int &status) {
#ifdef SYS_pidfd_open
    Descriptor child;
    // A pidfd is opened only when there is a wake descriptor. With wakeFd negative, the loop is
    // skipped and waitpid blocks directly.
    child.fd = wakeFd >= 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
    // Without a pidfd (an old kernel) the wait below cannot be given up.
    while (child.fd >= 0) {
        pollfd fds[2] = {{child.fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The child's pidfd is tested first, so a child that has ended wins over a wake that comes
        // with it. Breaking out leads to waitpid, which reaps the child and fills `status`.
        if (fds[0].revents != 0) break;
        // Returns without reaping: the child keeps running and is never waited for here.
        if (fds[1].revents != 0) return ChildWait::Woken;
    }
#else
    (void)wakeFd;
#endif
    // EINTR is retried. Any other error gives Lost, with errno left for the caller's message.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return ChildWait::Lost;
    return ChildWait::Ended;
}

} // namespace

int ParseWallpaperSeconds(std::string_view text, int32_t &seconds) {
    // Five digits at most keeps the sum within int32_t before the range check. "600" gives 600,
    // "5" is below 10 and fails, and "086400" fails on its length alone.
    if (text.empty() || text.size() > 5) return -1;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    if (value < kMinWallpaperSeconds || value > kMaxWallpaperSeconds) return -1;
    seconds = value;
    return 0;
}

int WaitForMoment(int64_t moment, int wakeFd) {
    Descriptor timer;
    timer.fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
    if (timer.fd < 0) return kMomentFailed;
    // Only it_value is set, so the timer fires once at the absolute second `moment`.
    itimerspec due{};
    due.it_value.tv_sec = static_cast<time_t>(moment);
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // The clock is checked before every arming. A moment already past returns without polling,
        // and after an expiry or a cancelled timer the loop decides again from the clock.
        if (now.tv_sec >= moment) return kMomentReached;
        // Armed again after each wake-up: a clock that was set cancels it.
        if (timerfd_settime(timer.fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr) !=
            0)
            return kMomentFailed;
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {timer.fd, POLLIN, 0}}; // poll skips fd -1
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return kMomentFailed;
        }
        // wakeFd is in the first slot and is tested first, which gives the wake priority when both
        // are ready.
        if (fds[0].revents != 0) return kMomentWoken;
        uint64_t expirations = 0;
        // Reading clears the timer's readiness. ECANCELED, meaning the clock was set, loops back
        // to re-arm against the new time.
        if (read(timer.fd, &expirations, sizeof expirations) < 0 && errno != ECANCELED &&
            errno != EAGAIN && errno != EINTR)
            return kMomentFailed;
    }
}

int RunWallpaperCommand(const std::string &command, const std::string &outputPath, int wakeFd,
                        std::string &failure) {
    SpawnAttributes spawn;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&defaults, number);
    // The mask and the default set take effect only with both flags set.
    if (!spawn.made || posix_spawnattr_setsigmask(&spawn.attributes, &none) != 0 ||
        posix_spawnattr_setsigdefault(&spawn.attributes, &defaults) != 0 ||
        posix_spawnattr_setflags(&spawn.attributes,
                                 POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0) {
        failure = "cannot prepare the command's process";
        return kWallpaperCommandFailed;
    }
    std::vector<std::string> entries = CommandEnvironment(outputPath);
    std::vector<char *> environment;
    // These pointers point into `entries`, which must outlive posix_spawn. The trailing null ends
    // the array.
    for (std::string &entry : entries)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    // Copies are kept because posix_spawn takes non-const argument strings.
    std::string shell = "/bin/sh", dashC = "-c", text = command;
    char *arguments[] = {shell.data(), dashC.data(), text.data(), nullptr};

    pid_t pid = -1;
    const int rc =
        posix_spawn(&pid, shell.c_str(), nullptr, &spawn.attributes, arguments, environment.data());
    if (rc != 0) {
        // posix_spawn returns its error number instead of setting errno, hence strerror(rc).
        failure = "cannot start /bin/sh: " + std::string(std::strerror(rc));
        return kWallpaperCommandFailed;
    }
    int status = 0;
    const ChildWait wait = WaitForChild(pid, wakeFd, status);
    // No message is set: the caller is ending anyway.
    if (wait == ChildWait::Woken) return kWallpaperCommandAbandoned;
    if (wait == ChildWait::Lost) {
        failure = "lost the command's process: " + std::string(std::strerror(errno));
        return kWallpaperCommandFailed;
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return kWallpaperCommandDone;
        // A nonzero exit is reported by its code; exit 3 gives "exited with status 3".
        failure = "exited with status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        failure = "was ended by signal " + std::to_string(WTERMSIG(status));
    } else {
        failure = "ended with wait status " + std::to_string(status);
    }
    return kWallpaperCommandFailed;
}
