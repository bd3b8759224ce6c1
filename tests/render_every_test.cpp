// terrova-render --every, the wallpaper loop, run as a user runs it: the real
// program in a folder of its own, its --exec command leaving traces there
// (the moment of each write, TERROVA_OUTPUT, a copy of the picture, what the
// command's process inherited), and signals sent to it while it waits or
// writes. Where the loop must pass several intervals, the program's clock is
// moved on faster by libfaketime (LD_PRELOAD, shared with the commands it
// starts), so a ten-minute interval passes in a few seconds.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/png_file.h"
#include "support/render_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Generous limits: the sanitizer builds run the program several times slower
// and the machine is shared.
constexpr int kTimeoutMs = 60000;

// The preload library of libfaketime; the dynamic linker puts the library
// folder of the platform in place of $LIB.
const char kFakeTimeLibrary[] = "/usr/$LIB/faketime/libfaketime.so.1";

// A sunlit globe seen from above the equator at 90 degrees east, without
// 3-D shading or grid: at noon Greenwich time the terminator crosses the
// middle of the picture, and as the Sun moves west the lit part shrinks.
const char kSunlit[] = "0 90 +0 10111 000000000 1000 300 BLACK DARKRED 0 GREEN BLUE";

// 12:00:00 UTC on 21 June 2026, in seconds since the epoch.
constexpr int64_t kNoon = 1782043200;

// Starts terrova-render with `arguments` in `folder`. With `fakeTime` (a
// FAKETIME value such as "@2026-06-21 11:59:00 x120") its clock, and that of
// every process it starts, is libfaketime's.
RendererChild StartWithClock(const std::vector<std::string> &arguments, const std::string &folder,
                             const std::string &fakeTime) {
    ChildOptions options;
    if (!fakeTime.empty()) {
        const char *asan = std::getenv("ASAN_OPTIONS");
        options.environment = {
            std::string("LD_PRELOAD=") + kFakeTimeLibrary, "FAKETIME=" + fakeTime,
            "FAKETIME_DONT_RESET=1", // the commands go on from our clock
            // The address sanitizer's runtime must otherwise come first.
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
    }
    return ::StartRenderer(arguments, folder, options);
}

std::string ReadText(const std::string &path) {
    std::string text;
    FILE *f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return text;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// The complete lines of the file at `path` (a line still being written is
// left out).
std::vector<std::string> CompleteLines(const std::string &path) {
    std::vector<std::string> lines;
    const std::string text = ReadText(path);
    std::size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Waits until the file at `path` holds `count` complete lines, reading the
// child's output meanwhile. Returns false when the child ends first or after
// kTimeoutMs.
bool WaitForLines(RendererChild &child, const std::string &path, std::size_t count) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (CompleteLines(path).size() < count) {
        if (HasEnded(child) || Clock::now() >= deadline) return false;
        ReadSome(child, 10);
    }
    return true;
}

// A fresh empty folder for one test, by its full path.
std::string MakeFolder(const std::string &name) {
    std::string folder =
        testing::TempDir() + "terrova-every-" + std::to_string(getpid()) + "-" + name;
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
    EXPECT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
    return folder;
}

void RemoveFolder(const std::string &folder) {
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
}

std::set<std::string> FolderEntries(const std::string &folder) {
    std::set<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
    return names;
}

// Reads the picture at `path` as 200 x 200 pels; false when it is not one.
bool ReadPicture(const std::string &path, PngPicture &picture) {
    std::string error;
    if (ReadPalettePng(path, picture, error) != 0) {
        ADD_FAILURE() << path << ": " << error;
        return false;
    }
    return picture.width == 200 && picture.height == 200;
}

// The sum of the red, green and blue of every pel: more where more is lit.
int64_t Brightness(const PngPicture &picture) {
    int64_t sum = 0;
    for (int32_t y = 0; y < picture.height; y++)
        for (int32_t x = 0; x < picture.width; x++) {
            const Rgb pel = picture.At(x, y);
            sum += pel.r + pel.g + pel.b;
        }
    return sum;
}

// Skips a test when the preload library does not fake the clock.
bool FakeTimeWorks() {
    RendererRun run = RunShell(std::string("LD_PRELOAD='") + kFakeTimeLibrary +
                               "' FAKETIME='@2000-01-01 00:00:00' date -u +%Y 2>&1");
    return run.status == 0 && run.output == "2000\n";
}

// Refused intervals and combinations end at once with status 2, a message
// saying what is wrong, and no picture; so does, with status 1, a loop whose
// first picture cannot be written (rather than failing at every interval).
TEST(RenderEvery, RefusedAtTheStart) {
    const struct Case {
        std::string arguments;
        int status;
        const char *says;
    } cases[] = {
        {"--every 5", 2, "--every takes whole seconds from 10 to 86400, not '5'"},
        {"--every 9", 2, "--every takes whole seconds from 10 to 86400, not '9'"},
        {"--every 0", 2, "--every takes whole seconds"},
        {"--every -60", 2, "--every takes whole seconds"},
        {"--every abc", 2, "--every takes whole seconds from 10 to 86400, not 'abc'"},
        {"--every 10.5", 2, "--every takes whole seconds"},
        {"--every 60s", 2, "--every takes whole seconds"},
        {"--every ' 60'", 2, "--every takes whole seconds"},
        {"--every ''", 2, "--every takes whole seconds"},
        {"--every 86401", 2, "--every takes whole seconds"},
        {"--every 99999999999", 2, "--every takes whole seconds"},
        {"--every", 2, "--every needs a value"},
        {"--every 60 --exec", 2, "--exec needs a value"},
        {"--exec true", 2, "--exec runs after each picture of --every: give --every too"},
        {"--every 60 -o -", 2, "--every writes a file again and again, not standard output"},
        {"--every 60 --exec 'touch ran' -o no/such/folder.png", 1, "no/such/folder.png"},
    };
    for (const Case &c : cases) {
        const std::string folder = MakeFolder("refused");
        // A refusal that failed would keep the program running: `timeout`
        // ends it so that the case fails rather than the whole test hangs.
        RendererRun run =
            RunShell("cd '" + folder + "' && timeout 60 " + RendererPath() + " -s 20x20 " +
                     (c.arguments.find("-o") == std::string::npos ? "-o out.png " : "") +
                     c.arguments + " 2>&1");
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(FolderEntries(folder).empty()) << c.arguments << ": no picture";
        RemoveFolder(folder);
    }
}

// The first picture is written at once, then one at each whole multiple of
// the interval, each drawn for its moment: with the clock run 120 times
// faster, a ten-minute interval lasts five seconds, and the Sun moves 2.5
// degrees west between two pictures. --exec sees the picture complete under
// its full path in TERROVA_OUTPUT; SIGTERM ends the loop with status 0.
TEST(RenderEvery, PicturesFollowTheClockAndTheSun) {
    ASSERT_TRUE(FakeTimeWorks()) << "libfaketime is needed: scripts/install-deps test";
    const std::string folder = MakeFolder("clock");
    const std::string exec = "t=$(date +%s); cp \"$TERROVA_OUTPUT\" copy-$t.png && "
                             "printf '%s %s\\n' $t \"$TERROVA_OUTPUT\" >> log";
    RendererChild child =
        StartWithClock({"-o", "globe.png", "-s", "200x200", "--timezone", "0 +0:00 UTC",
                        "--settings", kSunlit, "--every", "600", "--exec", exec},
                       folder, "@2026-06-21 11:54:00 x120");
    const bool written = WaitForLines(child, folder + "/log", 3);
    kill(child.pid, SIGTERM);
    ChildEnding ending = WaitForEnd(child, kTimeoutMs);
    ASSERT_TRUE(written) << child.collected;
    EXPECT_TRUE(ending.exited && ending.code == 0)
        << "code " << ending.code << " signal " << ending.signal << "\n"
        << child.collected;

    std::vector<int64_t> moments;
    std::set<std::string> expected = {"globe.png", "log"};
    for (const std::string &line : CompleteLines(folder + "/log")) {
        std::istringstream words(line);
        int64_t moment = 0;
        std::string output;
        words >> moment >> output;
        EXPECT_EQ(output, folder + "/globe.png") << line;
        moments.push_back(moment);
        expected.insert("copy-" + std::to_string(moment) + ".png");
    }
    ASSERT_GE(moments.size(), 3u);
    EXPECT_LT(moments[0], kNoon) << "the first picture at once, not at the first whole ten minutes";
    for (std::size_t i = 1; i < moments.size(); i++) {
        // Each write falls in the interval after the one before, close to its
        // start (a write cannot be early: the moment is reached first).
        EXPECT_EQ(moments[i] / 600, moments[i - 1] / 600 + 1) << moments[i];
        EXPECT_LT(moments[i] % 600, 300) << moments[i] << " is not near a whole ten minutes";
    }
    EXPECT_EQ(FolderEntries(folder), expected) << "no temporary file is left";

    std::vector<int64_t> brightness;
    for (int64_t moment : moments) {
        PngPicture picture;
        ASSERT_TRUE(ReadPicture(folder + "/copy-" + std::to_string(moment) + ".png", picture));
        brightness.push_back(Brightness(picture));
    }
    for (std::size_t i = 2; i < brightness.size(); i++)
        EXPECT_LT(brightness[i], brightness[i - 1])
            << "the lit part shrinks as the Sun moves west, from " << moments[i - 1] << " to "
            << moments[i];
    PngPicture last;
    EXPECT_TRUE(ReadPicture(folder + "/globe.png", last));
    RemoveFolder(folder);
}

// The commands run once, at the start; a failing --exec command is named and
// the loop goes on; the command's shell holds none of the signal thread's
// descriptors. (Whether the child starts with our blocked signals cannot be
// seen through /bin/sh: dash clears its signal mask as it starts.)
TEST(RenderEvery, CommandsRunOnceAndAFailingExecIsNamed) {
    ASSERT_TRUE(FakeTimeWorks()) << "libfaketime is needed: scripts/install-deps test";
    const std::string folder = MakeFolder("exec");
    const std::string exec = "ls -l /proc/$$/fd >> descriptors; echo run >> log; exit 3";
    RendererChild child = StartWithClock({"-o", "globe.png", "-s", "40x40", "-c", "message started",
                                          "--every", "10", "--exec", exec},
                                         folder, "@2026-06-21 11:59:00 x20");
    const bool written = WaitForLines(child, folder + "/log", 2);
    kill(child.pid, SIGTERM);
    ChildEnding ending = WaitForEnd(child, kTimeoutMs);
    ASSERT_TRUE(written) << child.collected;
    EXPECT_TRUE(ending.exited && ending.code == 0)
        << "code " << ending.code << " signal " << ending.signal << "\n"
        << child.collected;
    const std::string &said = child.collected;
    const std::size_t first = said.find("Terrova message: started");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("Terrova message: started", first + 1), std::string::npos)
        << "the commands run once\n"
        << said;
    EXPECT_NE(said.find("terrova-render: --exec command exited with status 3"), std::string::npos)
        << said;
    const std::string descriptors = ReadText(folder + "/descriptors");
    EXPECT_FALSE(descriptors.empty());
    EXPECT_EQ(descriptors.find("signalfd"), std::string::npos) << descriptors;
    EXPECT_EQ(descriptors.find("eventfd"), std::string::npos) << descriptors;
    RemoveFolder(folder);
}

// A termination signal while the loop waits for the next moment (an hour
// away on the real clock) ends it at once with status 0, the picture
// complete and nothing else left behind.
TEST(RenderEvery, SignalsEndTheWaitAtOnce) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string folder = MakeFolder("wait");
        RendererChild child = StartRenderer({"-o", "globe.png", "-s", "40x40", "--every", "3600",
                                             "--exec", "echo \"$TERROVA_OUTPUT\" >> log"},
                                            folder);
        const bool written = WaitForLines(child, folder + "/log", 1);
        kill(child.pid, signalNumber);
        ChildEnding ending = WaitForEnd(child, kTimeoutMs);
        ASSERT_TRUE(written) << child.collected;
        EXPECT_FALSE(ending.timedOut) << "signal " << signalNumber << " did not end the wait";
        EXPECT_TRUE(ending.exited && ending.code == 0)
            << "signal " << signalNumber << ": code " << ending.code << " signal " << ending.signal
            << "\n"
            << child.collected;
        EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"globe.png", "log"}));
        PngPicture picture;
        std::string error;
        EXPECT_EQ(ReadPalettePng(folder + "/globe.png", picture, error), 0) << error;
        RemoveFolder(folder);
    }
}

// A signal while a later picture is written abandons that write: the loop
// ends with status 0, no temporary file is left and the picture before it
// stays whole. The test watches for the temporary file of the second write
// and signals as soon as it appears; a run in which the signal came too late
// is tried again.
TEST(RenderEvery, SignalDuringALaterWriteLeavesNoTemporaryFile) {
    ASSERT_TRUE(FakeTimeWorks()) << "libfaketime is needed: scripts/install-deps test";
    bool caughtMidWrite = false;
    for (int attempt = 0; attempt < 10 && !caughtMidWrite; attempt++) {
        const std::string folder = MakeFolder("write");
        RendererChild child = StartWithClock(
            {"-o", "big.png", "-s", "8192x8192", "--every", "10", "--exec", "echo >> log"}, folder,
            "@2026-06-21 11:59:00 x10");
        const bool written = WaitForLines(child, folder + "/log", 1);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
        bool seen = false;
        while (written && !seen && !HasEnded(child) && Clock::now() < deadline) {
            seen = FolderEntries(folder).size() > 2;
            if (!seen) poll(nullptr, 0, 1);
        }
        kill(child.pid, SIGTERM);
        ChildEnding ending = WaitForEnd(child, kTimeoutMs);
        ASSERT_TRUE(written) << child.collected;
        EXPECT_TRUE(ending.exited && ending.code == 0)
            << "code " << ending.code << " signal " << ending.signal << "\n"
            << child.collected;
        EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"big.png", "log"}))
            << "a temporary file was left";
        PngPicture picture;
        std::string error;
        EXPECT_EQ(ReadPalettePng(folder + "/big.png", picture, error), 0) << error;
        caughtMidWrite = seen && CompleteLines(folder + "/log").size() == 1;
        RemoveFolder(folder);
    }
    EXPECT_TRUE(caughtMidWrite) << "no signal arrived while a later picture was written";
}

} // namespace
