// The real-window test fixture shared by the desktop program's tests: each
// test starts its own Xvfb on a free display number with openbox as the
// window manager, starts terrova, drives it with xdotool and looks at it
// with ImageMagick's import. Every wait is for a condition (a window, a pel,
// a line of output, the process's end) with a time limit. Tests are skipped
// when Xvfb or the tools are not installed, or when the desktop program was
// not built (no GTK). Each test program includes this header once.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kTerrova = std::string(TERROVA_BIN_DIR) + "/terrova";

// Generous limits: sanitizer builds run several times slower, and the
// machine is shared.
constexpr int kTimeoutMs = 60000;
constexpr int kPollMs = 50;

// Whether `program` is found on PATH.
inline bool OnPath(const std::string &program) {
    const char *path = std::getenv("PATH");
    std::string rest = path ? path : "";
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t colon = rest.find(':', start);
        std::string dir = rest.substr(start, colon == std::string::npos ? colon : colon - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return false;
}

// Runs a shell command line; returns its standard output, and its exit
// status in `status`.
inline std::string Shell(const std::string &command, int *status = nullptr) {
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// Polls `condition` every kPollMs until it holds or `timeoutMs` passed.
inline bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = kTimeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

// Starts `argv` with DISPLAY set, standard output and error to `log` (or
// /dev/null when empty). Returns the pid, or -1.
inline pid_t Spawn(const std::vector<std::string> &words, const std::string &log, int keepFd = -1) {
    std::vector<std::string> copy = words;
    std::vector<char *> argv;
    for (std::string &w : copy)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(log.empty() ? "/dev/null" : log.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The end of a process: its exit code, or the signal that ended it.
struct Ending {
    bool ended = false;
    bool exited = false;
    int code = -1;
    int signal = 0;
};

inline Ending WaitForEnd(pid_t pid, int timeoutMs = kTimeoutMs) {
    Ending e;
    int status = 0;
    WaitUntil(
        [&] {
            const pid_t got = waitpid(pid, &status, WNOHANG);
            e.ended = got == pid;
            return e.ended;
        },
        timeoutMs);
    if (!e.ended) return e;
    e.exited = WIFEXITED(status);
    e.code = e.exited ? WEXITSTATUS(status) : -1;
    e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return e;
}

// Ends a process the test started, if it still runs: asked with SIGTERM
// (so that an X server removes its lock and socket), killed if it does not.
inline void Stop(pid_t &pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!WaitUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 10000)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// A picture taken with import: RGB pels, row 0 the top row.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    struct Pel {
        uint8_t r, g, b;
    };
    Pel At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline bool IsGreen(Shot::Pel c) {
    return c.g > 100 && c.r < 80 && c.b < 80;
}
inline bool IsBlue(Shot::Pel c) {
    return c.b > 100 && c.r < 80 && c.g < 80;
}

// Reads a binary PPM (P6, maxval 255).
inline bool ReadPpm(const std::string &path, Shot &shot) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    int maxval = 0;
    const bool header = std::fscanf(f, "P6 %d %d %d", &shot.width, &shot.height, &maxval) == 3 &&
                        std::fgetc(f) != EOF && maxval == 255 && shot.width > 0 && shot.height > 0;
    if (header) {
        shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
        const bool whole = std::fread(shot.rgb.data(), 1, shot.rgb.size(), f) == shot.rgb.size();
        std::fclose(f);
        return whole;
    }
    std::fclose(f);
    return false;
}

// Where the globe lies in a picture: the bounding box of the pels that are
// neither the background (the colour of the picture's lower-left corner) nor
// above `top` (the menu bar).
struct Disc {
    int left = 0, right = -1, top = 0, bottom = -1; // inclusive, rows from the top
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    double CentreX() const { return (left + right) / 2.0; }
    double CentreY() const { return (top + bottom) / 2.0; }
};

inline Disc FindDisc(const Shot &shot, int top) {
    Disc d{shot.width, -1, shot.height, -1};
    const Shot::Pel back = shot.At(0, shot.height - 1);
    for (int y = top; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++) {
            const Shot::Pel c = shot.At(x, y);
            if (c.r == back.r && c.g == back.g && c.b == back.b) continue;
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
            d.top = std::min(d.top, y);
            d.bottom = std::max(d.bottom, y);
        }
    return d;
}

// Where (lon, lat) in degrees lies in the picture of a globe seen from
// (viewLon, viewLat): x right, y down, in the picture's pels.
inline void Project(const Disc &d, double lon, double lat, double viewLon, double viewLat, int &x,
                    int &y) {
    const double rad = M_PI / 180, r = (d.Width() - 1) / 2.0;
    const double dx = std::cos(lat * rad) * std::sin((lon - viewLon) * rad);
    const double dy =
        std::cos(viewLat * rad) * std::sin(lat * rad) -
        std::sin(viewLat * rad) * std::cos(lat * rad) * std::cos((lon - viewLon) * rad);
    x = static_cast<int>(std::lround(d.CentreX() + r * dx));
    y = static_cast<int>(std::lround(d.CentreY() - r * dy));
}

// The pel showing (lon, lat) on a globe seen from (viewLon, viewLat).
inline Shot::Pel Sample(const Shot &shot, const Disc &d, double lon, double lat, double viewLon = 0,
                        double viewLat = 0) {
    int x, y;
    Project(d, lon, lat, viewLon, viewLat, x, y);
    return shot.At(x, y);
}

// The share of the pels of a band across the disc (rows from a third to two
// thirds of its height, columns from `fromX` to `toX` as fractions of its
// width) that are at full brightness, as the flat or sunlit side shows them.
inline double BrightShare(const Shot &shot, const Disc &d, double fromX, double toX) {
    int bright = 0, all = 0;
    for (int y = d.top + d.Height() / 3; y < d.top + 2 * d.Height() / 3; y++)
        for (int x = d.left + static_cast<int>(fromX * d.Width());
             x < d.left + static_cast<int>(toX * d.Width()); x++) {
            const Shot::Pel c = shot.At(x, y);
            all++;
            if (std::max({c.r, c.g, c.b}) >= 200) bright++;
        }
    return all ? static_cast<double>(bright) / all : 0;
}

// Writes `text` to the file at `path` (a macro, a flag file).
inline void WriteFile(const std::string &path, const std::string &text) {
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

// The whole text of a file ("" when it cannot be read).
inline std::string ReadFile(const std::string &path) {
    std::string text;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// One X display with a window manager, and terrova on it.
class DesktopWindow : public testing::Test {
  protected:
    void SetUp() override {
        for (const char *tool : {"Xvfb", "openbox", "xdotool", "import", "xprop", "xwininfo"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        if (access(kTerrova.c_str(), X_OK) != 0) GTEST_SKIP() << "terrova was not built (no GTK)";
        static int tests = 0;
        dir_ = testing::TempDir() + "terrova-desktop-" + std::to_string(getpid()) + "-" +
               std::to_string(++tests);
        mkdir(dir_.c_str(), 0700);
        // The profile terrova writes on closing goes to the test's own folder,
        // never to the user's.
        setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
        StartDisplay();
    }

    void TearDown() override {
        Stop(terrova_);
        Stop(openbox_);
        Stop(xvfb_);
        // The logs and pictures stay for a look when the test failed.
        if (!dir_.empty() && !HasFailure()) Shell("rm -rf '" + dir_ + "'");
    }

    // Xvfb on a display number it chooses (-displayfd), then openbox; waits
    // until the window manager has announced itself on the root window.
    void StartDisplay() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                       "-nolisten", "tcp"},
                      dir_ + "/xvfb.log", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p = {fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, kTimeoutMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        openbox_ = Spawn({"openbox"}, dir_ + "/openbox.log");
        ASSERT_TRUE(WaitUntil([] {
            return Shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                   std::string::npos;
        })) << "openbox did not start";
    }

    // Waits for the terrova the test started to end, and checks that it ended
    // cleanly: by itself, with status 0.
    void ExpectCleanEnd() {
        const Ending e = WaitForEnd(terrova_);
        ASSERT_TRUE(e.ended) << "terrova still runs";
        terrova_ = -1;
        EXPECT_TRUE(e.exited) << "ended by signal " << e.signal;
        EXPECT_EQ(e.code, 0);
    }

    // Starts terrova with `words`; waits for its frame and returns its id
    // (--all: the window must be this process's and carry the frame's title;
    // xdotool's default is any one of the conditions).
    std::string StartTerrova(const std::vector<std::string> &words = {}) {
        std::vector<std::string> argv = {kTerrova};
        argv.insert(argv.end(), words.begin(), words.end());
        log_ = dir_ + "/terrova.log";
        terrova_ = Spawn(argv, log_);
        const std::string id = Shell("timeout 60 xdotool search --sync --all --onlyvisible --pid " +
                                     std::to_string(terrova_) + " --name '^Terrova$' | head -n 1");
        if (id.empty()) {
            // What the display holds, for the failure's message.
            std::fprintf(stderr, "no window of pid %d on DISPLAY=%s; the display's windows:\n%s",
                         static_cast<int>(terrova_), std::getenv("DISPLAY"),
                         Shell("xwininfo -root -tree 2>&1 | head -n 40; xprop -root "
                               "_NET_CLIENT_LIST 2>&1")
                             .c_str());
        }
        return id.substr(0, id.find('\n'));
    }

    // A picture of window `id`.
    bool TakeShot(const std::string &id, Shot &shot) {
        const std::string file = dir_ + "/shot.ppm";
        int status = -1;
        Shell("import -window " + id + " -depth 8 ppm:" + file + " 2>/dev/null", &status);
        return status == 0 && ReadPpm(file, shot);
    }

    // The rows of the menu bar at the top of the toplevel's picture. The
    // client's corners always show the background (the disc touches the
    // client's sides at most in one pel), so going up the right-most column
    // from the bottom, the first run of three other pels is the menu bar.
    static int MenuBarHeight(const Shot &shot) {
        const Shot::Pel back = shot.At(shot.width - 1, shot.height - 1);
        int run = 0;
        for (int y = shot.height - 1; y >= 0; y--) {
            const Shot::Pel c = shot.At(shot.width - 1, y);
            run = c.r == back.r && c.g == back.g && c.b == back.b ? 0 : run + 1;
            if (run == 3) return y + 3;
        }
        return 0;
    }

    // Waits until the window shows a whole disc (square, odd or even alike),
    // `diameter` pels across when that is not 0, for which `check` holds;
    // returns it in `disc` and the picture in `shot`.
    bool WaitForDisc(const std::string &id, Disc &disc, Shot &shot, int diameter,
                     const std::function<bool(const Shot &, const Disc &)> &check) {
        return WaitUntil([&] {
            if (!TakeShot(id, shot)) return false;
            menuBar_ = MenuBarHeight(shot);
            disc = FindDisc(shot, menuBar_);
            if (diameter != 0 && disc.Width() != diameter) return false;
            if (disc.Width() < 50 || std::abs(disc.Width() - disc.Height()) > 2) return false;
            return check(shot, disc);
        });
    }

    // Waits until the window shows a whole globe with land and water at their
    // places for a view from (viewLon, viewLat): central Africa is land, the
    // Gulf of Guinea and the Indian Ocean water.
    bool WaitForGlobe(const std::string &id, Disc &disc, double viewLon = 0, int diameter = 0,
                      double viewLat = 0) {
        Shot shot;
        return WaitForDisc(id, disc, shot, diameter, [&](const Shot &s, const Disc &d) {
            return IsGreen(Sample(s, d, 20, 10, viewLon, viewLat)) &&
                   IsBlue(Sample(s, d, -20, -20, viewLon, viewLat)) &&
                   IsBlue(Sample(s, d, 70, -20, viewLon, viewLat));
        });
    }

    // The absolute screen position of window `id`'s top-left corner.
    void WindowOrigin(const std::string &id, int &x, int &y, int &width, int &height) {
        const std::string info = Shell("xwininfo -id " + id);
        auto field = [&](const char *name) {
            const std::size_t at = info.find(name);
            return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + std::strlen(name));
        };
        x = field("Absolute upper-left X:");
        y = field("Absolute upper-left Y:");
        width = field("Width:");
        height = field("Height:");
    }

    // Makes window `id` the active one and waits until it is.
    bool Activate(const std::string &id) {
        Shell("xdotool windowactivate --sync " + id + " 2>/dev/null");
        return WaitUntil([&] {
            const std::string active = Shell("xdotool getactivewindow 2>/dev/null");
            return active.substr(0, active.find('\n')) == id;
        });
    }

    // How many windows of terrova are on the screen (the frame, and a menu
    // while one is open).
    int VisibleWindows() {
        const std::string list = Shell("xdotool search --onlyvisible --pid " +
                                       std::to_string(terrova_) + " 2>/dev/null");
        return static_cast<int>(std::count(list.begin(), list.end(), '\n'));
    }

    // The window manager's windows, bottom first (_NET_CLIENT_LIST_STACKING).
    static std::vector<unsigned long> Stacking() {
        std::vector<unsigned long> ids;
        const std::string text = Shell("xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null");
        std::size_t at = text.find('#');
        while (at != std::string::npos && (at = text.find("0x", at)) != std::string::npos) {
            ids.push_back(std::strtoul(text.c_str() + at, nullptr, 16));
            at += 2;
        }
        return ids;
    }

    // Whether window `lower` lies below window `upper` in the stacking order.
    static bool IsBelow(unsigned long lower, unsigned long upper) {
        const std::vector<unsigned long> ids = Stacking();
        const auto l = std::find(ids.begin(), ids.end(), lower);
        const auto u = std::find(ids.begin(), ids.end(), upper);
        return l != ids.end() && u != ids.end() && l < u;
    }

    std::string dir_, log_;
    pid_t xvfb_ = -1, openbox_ = -1, terrova_ = -1;
    int menuBar_ = 0;
};

} // namespace
