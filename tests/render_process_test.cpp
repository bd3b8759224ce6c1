// terrova-render as a process among others: signals sent to it while a macro
// runs or while the picture is written, commands fed through a pipe that
// stays open, and output targets that are links, FIFOs or names someone
// planted beforehand.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/png_file.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kRenderer = std::string(TERROVA_BIN_DIR) + "/terrova-render";

// Generous limits: the sanitizer builds run these programs several times
// slower, and the machine is shared.
constexpr int kTimeoutMs = 60000;

// A renderer started by a test: its pid, the read end of its standard output
// and error together, and the write end of its standard input (or -1).
struct Child {
    pid_t pid = -1;
    int output = -1;
    int input = -1;
    std::string collected; // everything read from `output` so far
};

// The end of a child: exited with `code`, or killed by `signal`.
struct Ending {
    bool exited = false;
    int code = -1;
    int signal = 0;
    bool timedOut = false;
};

// Starts the renderer with `arguments` in the folder `folder`. With
// `withInput` its standard input is a pipe the test writes; otherwise it is
// /dev/null. When `gate` is a descriptor, the child waits for a byte on it
// before it runs the renderer, so the test can prepare things that depend on
// the child's pid.
Child StartRenderer(const std::vector<std::string> &arguments, const std::string &folder,
                    bool withInput, int gate = -1) {
    Child child;
    int out[2], in[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0) return child;
    if (withInput && pipe2(in, O_CLOEXEC) != 0) return child;
    std::vector<std::string> words = {kRenderer};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        char byte;
        if (gate >= 0 && read(gate, &byte, 1) != 1) _exit(125);
        int inputFd = withInput ? in[0] : open("/dev/null", O_RDONLY);
        dup2(inputFd, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execv(kRenderer.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    if (withInput) close(in[0]);
    child.pid = pid;
    child.output = out[0];
    child.input = withInput ? in[1] : -1;
    return child;
}

// Reads what the child has written, waiting at most until `deadline`.
// Returns false at the end of its output or at the deadline.
bool ReadSome(Child &child, Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd fd = {child.output, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    ssize_t got = read(child.output, buffer, sizeof buffer);
    if (got <= 0) return false;
    child.collected.append(buffer, static_cast<std::size_t>(got));
    return true;
}

// Waits until the child's output holds `text`. Returns false at the end of
// its output or after `timeoutMs`.
bool WaitForOutput(Child &child, const std::string &text, int timeoutMs = kTimeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (child.collected.find(text) == std::string::npos)
        if (!ReadSome(child, deadline)) return false;
    return true;
}

// Collects the rest of the output and waits for the child to end; kills it
// after `timeoutMs`.
Ending WaitForEnd(Child &child, int timeoutMs = kTimeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (ReadSome(child, deadline)) {
    }
    Ending ending;
    int status = 0;
    pid_t got = 0;
    while ((got = waitpid(child.pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        poll(nullptr, 0, 10);
    if (got == 0) {
        ending.timedOut = true;
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
    }
    if (WIFEXITED(status)) {
        ending.exited = true;
        ending.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        ending.signal = WTERMSIG(status);
    }
    if (child.input >= 0) close(child.input);
    close(child.output);
    return ending;
}

// True once the child has ended (it is left for WaitForEnd to reap).
bool HasEnded(const Child &child) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0;
}

void WriteAll(int fd, const std::string &text) {
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// A fresh empty folder for one test.
std::string MakeFolder(const std::string &name) {
    std::string folder =
        testing::TempDir() + "terrova-proc-" + std::to_string(getpid()) + "-" + name;
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
    return folder;
}

void RemoveFolder(const std::string &folder) {
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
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

void WriteText(const std::string &path, const std::string &text) {
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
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

bool IsPicture(const std::string &path, int32_t width, int32_t height) {
    PngPicture p;
    std::string error;
    return ReadPalettePng(path, p, error) == 0 && p.width == width && p.height == height;
}

// The first signal halts the running macro (its WAIT ends, the macro stops
// before its next command), and the run ends with 128 + the signal's number,
// without a picture and without a temporary file. Regina's own SIGINT
// handler must never run: it crashed the program on the window thread.
TEST(RenderProcess, SignalHaltsTheRunningMacroAndEndsTheRun) {
    const struct Case {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const Case &c : cases) {
        std::string folder = MakeFolder("halt");
        WriteText(folder + "/slow.trv", "'message started'\n'wait +0:10'\n'message not halted'\n");
        Child child = StartRenderer({"-o", "out.png", "-s", "60x60", "-m", "slow"}, folder, false);
        ASSERT_TRUE(WaitForOutput(child, "Terrova message: started")) << child.collected;
        kill(child.pid, c.signal);
        Ending ending = WaitForEnd(child);
        EXPECT_TRUE(ending.exited) << "signal " << ending.signal << "\n" << child.collected;
        EXPECT_EQ(ending.code, c.status) << child.collected;
        EXPECT_NE(child.collected.find("Macro 'slow.trv' halted"), std::string::npos)
            << child.collected;
        EXPECT_EQ(child.collected.find("not halted"), std::string::npos) << child.collected;
        EXPECT_EQ(FolderEntries(folder), std::set<std::string>{"slow.trv"})
            << "neither a picture nor a temporary file";
        RemoveFolder(folder);
    }
}

// A signal while a large picture is written abandons the write and removes
// the temporary file. The write takes a fraction of a second, so the test
// watches for the temporary file and signals as soon as it appears; a run in
// which the signal came too late (the picture complete) is tried again.
TEST(RenderProcess, SignalDuringTheWriteLeavesNoTemporaryFile) {
    bool caughtMidWrite = false;
    for (int attempt = 0; attempt < 10 && !caughtMidWrite; attempt++) {
        std::string folder = MakeFolder("write");
        Child child = StartRenderer({"-o", "big.png", "-s", "8192x8192"}, folder, false);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
        bool seen = false;
        while (!seen && Clock::now() < deadline) {
            for (const std::string &name : FolderEntries(folder))
                if (name != "big.png") seen = true;
            if (seen || HasEnded(child)) break;
            poll(nullptr, 0, 1);
        }
        kill(child.pid, SIGTERM);
        Ending ending = WaitForEnd(child);
        std::set<std::string> left = FolderEntries(folder);
        left.erase("big.png");
        EXPECT_TRUE(left.empty()) << "a temporary file was left: " << *left.begin();
        if (seen) {
            EXPECT_TRUE(ending.exited) << "signal " << ending.signal << "\n" << child.collected;
            EXPECT_EQ(ending.code, 143) << child.collected;
            caughtMidWrite = access((folder + "/big.png").c_str(), F_OK) != 0;
        }
        RemoveFolder(folder);
    }
    EXPECT_TRUE(caughtMidWrite) << "no signal arrived while the picture was written";
}

// Commands fed through a pipe run as their lines arrive, while the pipe is
// still open; the picture follows when it is closed.
TEST(RenderProcess, CommandsFromAPipeRunAsTheyAreRead) {
    std::string folder = MakeFolder("stream");
    Child child = StartRenderer({"-o", "out.png", "-s", "61x41", "-f", "-"}, folder, true);
    WriteAll(child.input, "message first\n");
    EXPECT_TRUE(WaitForOutput(child, "Terrova message: first")) << child.collected;
    WriteAll(child.input, "\nmessage second\r\n");
    EXPECT_TRUE(WaitForOutput(child, "Terrova message: second")) << child.collected;
    close(child.input);
    child.input = -1;
    Ending ending = WaitForEnd(child);
    EXPECT_TRUE(ending.exited && ending.code == 0) << child.collected;
    EXPECT_TRUE(IsPicture(folder + "/out.png", 61, 41));
    RemoveFolder(folder);
}

// A line over 200 characters ends the run at once with status 2, naming the
// line, even though the pipe is still open; the commands before it ran.
TEST(RenderProcess, OverlongLineEndsTheRunWithoutReadingFurther) {
    std::string folder = MakeFolder("long");
    Child child = StartRenderer({"-o", "out.png", "-s", "31x31", "-f", "-"}, folder, true);
    WriteAll(child.input, "message before\n" + std::string(201, 'x') + "\nmessage after\n");
    Ending ending = WaitForEnd(child); // the pipe stays open meanwhile
    EXPECT_TRUE(ending.exited && ending.code == 2) << child.collected;
    EXPECT_NE(child.collected.find("Terrova message: before"), std::string::npos)
        << child.collected;
    EXPECT_NE(child.collected.find("line 2 of standard input is longer than 200 characters"),
              std::string::npos)
        << child.collected;
    EXPECT_EQ(child.collected.find("after"), std::string::npos) << child.collected;
    EXPECT_EQ(FolderEntries(folder), std::set<std::string>{}) << "no picture";
    RemoveFolder(folder);
}

// A link planted where the picture's temporary file used to be written (a
// name formed from the pid) is never written through.
TEST(RenderProcess, PlantedLinkAtATemporaryNameIsNotFollowed) {
    std::string folder = MakeFolder("planted");
    WriteText(folder + "/victim", "keep me");
    int gate[2];
    ASSERT_EQ(pipe2(gate, O_CLOEXEC), 0);
    Child child = StartRenderer({"-o", "out.png", "-s", "41x41"}, folder, false, gate[0]);
    close(gate[0]);
    std::string planted = folder + "/out.png.tmp." + std::to_string(child.pid);
    ASSERT_EQ(symlink((folder + "/victim").c_str(), planted.c_str()), 0);
    ASSERT_EQ(write(gate[1], "g", 1), 1); // let the child go
    close(gate[1]);
    Ending ending = WaitForEnd(child);
    EXPECT_TRUE(ending.exited && ending.code == 0) << child.collected;
    EXPECT_TRUE(ReadText(folder + "/victim") == "keep me") << "the linked file was written";
    struct stat status {};
    ASSERT_EQ(lstat((folder + "/out.png").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << "the picture is a file of its own";
    EXPECT_TRUE(IsPicture(folder + "/out.png", 41, 41));
    RemoveFolder(folder);
}

// Output targets: an existing FIFO is written into (not replaced by a
// file); a link to a file stays a link and the file it leads to gets the
// picture; a new file gets the mode 0666 less the umask.
TEST(RenderProcess, OutputTargetsKeepWhatTheyAre) {
    std::string folder = MakeFolder("targets");
    // A FIFO read by another process.
    ASSERT_EQ(mkfifo((folder + "/pipe.png").c_str(), 0644), 0);
    std::string reader = "timeout 60 cat '" + folder + "/pipe.png' > '" + folder + "/copy.png' &";
    ASSERT_EQ(std::system(reader.c_str()), 0);
    Child child = StartRenderer({"-o", "pipe.png", "-s", "33x21"}, folder, false);
    Ending ending = WaitForEnd(child);
    EXPECT_TRUE(ending.exited && ending.code == 0) << child.collected;
    struct stat status {};
    ASSERT_EQ(lstat((folder + "/pipe.png").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO is still there";
    // The reader ends when the renderer closes the FIFO.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (!IsPicture(folder + "/copy.png", 33, 21) && Clock::now() < deadline)
        poll(nullptr, 0, 20);
    EXPECT_TRUE(IsPicture(folder + "/copy.png", 33, 21)) << "the picture came through the FIFO";

    // A link to a file.
    WriteText(folder + "/real.png", "old");
    ASSERT_EQ(symlink("real.png", (folder + "/link.png").c_str()), 0);
    child = StartRenderer({"-o", "link.png", "-s", "35x23"}, folder, false);
    ending = WaitForEnd(child);
    EXPECT_TRUE(ending.exited && ending.code == 0) << child.collected;
    ASSERT_EQ(lstat((folder + "/link.png").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays";
    EXPECT_TRUE(IsPicture(folder + "/real.png", 35, 23));

    // The mode of a new file.
    mode_t old = umask(022);
    child = StartRenderer({"-o", "new.png", "-s", "9x9"}, folder, false);
    umask(old);
    ending = WaitForEnd(child);
    EXPECT_TRUE(ending.exited && ending.code == 0) << child.collected;
    ASSERT_EQ(stat((folder + "/new.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);

    EXPECT_EQ(FolderEntries(folder),
              (std::set<std::string>{"pipe.png", "copy.png", "real.png", "link.png", "new.png"}))
        << "no temporary file left";
    RemoveFolder(folder);
}

} // namespace
