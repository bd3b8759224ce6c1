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
#include "support/render_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Generous limits: the sanitizer builds run these programs several times
// slower, and the machine is shared.
constexpr int kTimeoutMs = 60000;

// Standard input a pipe the test writes.
ChildOptions PipedInput() {
    ChildOptions options;
    options.withInput = true;
    return options;
}

// The renderer starts once a byte is written to the other end of `gate`.
ChildOptions GatedOn(int gate) {
    ChildOptions options;
    options.gate = gate;
    return options;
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
        RendererChild child = StartRenderer({"-o", "out.png", "-s", "60x60", "-m", "slow"}, folder);
        ASSERT_TRUE(WaitForOutput(child, "Terrova message: started", kTimeoutMs))
            << child.collected;
        kill(child.pid, c.signal);
        ChildEnding ending = WaitForEnd(child, kTimeoutMs);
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
        RendererChild child = StartRenderer({"-o", "big.png", "-s", "8192x8192"}, folder);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
        bool seen = false;
        while (!seen && Clock::now() < deadline) {
            for (const std::string &name : FolderEntries(folder))
                if (name != "big.png") seen = true;
            if (seen || HasEnded(child)) break;
            poll(nullptr, 0, 1);
        }
        kill(child.pid, SIGTERM);
        ChildEnding ending = WaitForEnd(child, kTimeoutMs);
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
    RendererChild child =
        StartRenderer({"-o", "out.png", "-s", "61x41", "-f", "-"}, folder, PipedInput());
    WriteAll(child.input, "message first\n");
    EXPECT_TRUE(WaitForOutput(child, "Terrova message: first", kTimeoutMs)) << child.collected;
    WriteAll(child.input, "\nmessage second\r\n");
    EXPECT_TRUE(WaitForOutput(child, "Terrova message: second", kTimeoutMs)) << child.collected;
    close(child.input);
    child.input = -1;
    ChildEnding ending = WaitForEnd(child, kTimeoutMs);
    EXPECT_TRUE(ending.exited && ending.code == 0) << child.collected;
    EXPECT_TRUE(IsPicture(folder + "/out.png", 61, 41));
    RemoveFolder(folder);
}

// A line over 200 characters ends the run at once with status 2, naming the
// line, even though the pipe is still open; the commands before it ran.
TEST(RenderProcess, OverlongLineEndsTheRunWithoutReadingFurther) {
    std::string folder = MakeFolder("long");
    RendererChild child =
        StartRenderer({"-o", "out.png", "-s", "31x31", "-f", "-"}, folder, PipedInput());
    WriteAll(child.input, "message before\n" + std::string(201, 'x') + "\nmessage after\n");
    ChildEnding ending = WaitForEnd(child, kTimeoutMs); // the pipe stays open meanwhile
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
    RendererChild child = StartRenderer({"-o", "out.png", "-s", "41x41"}, folder, GatedOn(gate[0]));
    close(gate[0]);
    std::string planted = folder + "/out.png.tmp." + std::to_string(child.pid);
    ASSERT_EQ(symlink((folder + "/victim").c_str(), planted.c_str()), 0);
    ASSERT_EQ(write(gate[1], "g", 1), 1); // let the child go
    close(gate[1]);
    ChildEnding ending = WaitForEnd(child, kTimeoutMs);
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
    RendererChild child = StartRenderer({"-o", "pipe.png", "-s", "33x21"}, folder);
    ChildEnding ending = WaitForEnd(child, kTimeoutMs);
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
    child = StartRenderer({"-o", "link.png", "-s", "35x23"}, folder);
    ending = WaitForEnd(child, kTimeoutMs);
    EXPECT_TRUE(ending.exited && ending.code == 0) << child.collected;
    ASSERT_EQ(lstat((folder + "/link.png").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays";
    EXPECT_TRUE(IsPicture(folder + "/real.png", 35, 23));

    // The mode of a new file.
    mode_t old = umask(022);
    child = StartRenderer({"-o", "new.png", "-s", "9x9"}, folder);
    umask(old);
    ending = WaitForEnd(child, kTimeoutMs);
    EXPECT_TRUE(ending.exited && ending.code == 0) << child.collected;
    ASSERT_EQ(stat((folder + "/new.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);

    EXPECT_EQ(FolderEntries(folder),
              (std::set<std::string>{"pipe.png", "copy.png", "real.png", "link.png", "new.png"}))
        << "no temporary file left";
    RemoveFolder(folder);
}

} // namespace
