// Diagnostic output end to end: DiagPrint against a real POSIX message queue,
// and the viewer terrova-diag reading lines written by another process.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "geometry/fixed_trig.h"
#include "model/display_settings.h"

extern char **environ;

namespace {

std::string UniqueQueueName() {
    static std::atomic<int> counter{0};
    return "/terrova-test." + std::to_string(getpid()) + "." + std::to_string(counter++);
}

struct Received {
    std::string text;
    int32_t length;
};

// Runs `body` on a new thread, so that it starts with an empty line buffer.
void OnFreshThread(const std::function<void()> &body) {
    std::thread worker(body);
    worker.join();
}

// A private queue that this process's writers use for the test's duration.
class DiagQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        name_ = UniqueQueueName();
        queue_ = DiagQueueCreate(name_);
        ASSERT_NE(queue_, (mqd_t)-1) << std::strerror(errno);
        SetDiagQueueName(name_);
    }
    void TearDown() override {
        SetDiagQueueName("/terrova-test.none");
        if (queue_ != (mqd_t)-1) mq_close(queue_);
        mq_unlink(name_.c_str());
    }

    // Every element waiting in the queue (waits briefly for stragglers).
    std::vector<Received> Drain(int timeoutMs = 50) {
        std::vector<Received> got;
        DiagElement e;
        while (DiagQueueReceive(queue_, e, timeoutMs) == 1)
            got.push_back({e.text, e.length});
        return got;
    }

    std::string name_;
    mqd_t queue_ = (mqd_t)-1;
};

TEST_F(DiagQueueTest, LineEditingCases) {
    const std::string a150(150, 'a'), x300(300, 'x');
    struct Case {
        const char *what;
        std::vector<std::string> calls;
        std::vector<Received> expected;
    } cases[] = {
        {"two calls, one line", {"abc", "def\n"}, {{"abcdef", 7}}},
        {"150 characters",
         {a150 + "\n"},
         {{std::string(101, 'a'), 102}, {std::string(49, 'a'), 50}}},
        {"cut at 250",
         {x300, "\n"},
         {{std::string(101, 'x'), 102}, {std::string(101, 'x'), 102}, {std::string(48, 'x'), 49}}},
        {"bell", {"x\ay\n", "z\n"}, {{"xy", -3}, {"z", 2}}},
        {"tab from column 2", {"ab\tc\n"}, {{"ab   c", 7}}},
        {"tab from column 5", {"abcde\tx\n"}, {{"abcde     x", 12}}},
        {"tab keeps old text", {"abcdefgh\r\tX\n"}, {{"abcdeXgh", 9}}},
        {"carriage return", {"abcdef\rXY\n"}, {{"XYcdef", 7}}},
        {"line feed alone", {"\n"}, {{"", 1}}},
        {"form feed ends a line", {"p\fq\n"}, {{"p", 2}, {"q", 2}}},
        {"vertical tab ignored", {"a\vb\n"}, {{"ab", 3}}},
        {"backspace at column 7", {"abcdefg\bZ\n"}, {{"abcdefZ", 8}}},
        {"backspace at column 1", {"a\b\bZ\n"}, {{"aZ", 3}}},
        {"backspace at column 0", {"\bX\n"}, {{" X", 3}}},
        {"tab stops at 101",
         {std::string(100, 'b') + "\tc\n"},
         {{std::string(100, 'b') + " ", 102}, {"c", 2}}},
    };
    for (const Case &c : cases) {
        OnFreshThread([&] {
            for (const std::string &text : c.calls)
                DiagPrint("%s", text.c_str());
        });
        std::vector<Received> got = Drain();
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].text, c.expected[i].text) << c.what << " line " << i;
            EXPECT_EQ(got[i].length, c.expected[i].length) << c.what << " line " << i;
        }
    }
}

TEST_F(DiagQueueTest, ResultCodes) {
    OnFreshThread([] {
        EXPECT_EQ(DiagPrint("%s", std::string(300, 'r').c_str()), 250);
        EXPECT_EQ(DiagPrint("%d\n", 12345), 6);
        EXPECT_EQ(DiagPrint("%s", ""), 0);
    });
    Drain();
}

TEST_F(DiagQueueTest, ElementCarriesTimeAndProcess) {
    time_t before = time(nullptr);
    OnFreshThread([] { DiagPrint("stamp\n"); });
    DiagElement e;
    ASSERT_EQ(DiagQueueReceive(queue_, e, 1000), 1);
    EXPECT_STREQ(e.text, "stamp");
    EXPECT_EQ(e.pid, getpid());
    EXPECT_GE(e.time, before);
    EXPECT_LE(e.time, time(nullptr));
}

TEST_F(DiagQueueTest, PartialLineSurvivesAMissingViewer) {
    OnFreshThread([&] {
        EXPECT_EQ(DiagPrint("abc"), 3);
        SetDiagQueueName("/terrova-test.none");
        EXPECT_EQ(DiagPrint("lost\n"), 0);
        SetDiagQueueName(name_);
        EXPECT_EQ(DiagPrint("def\n"), 4);
    });
    std::vector<Received> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "abcdef");
}

TEST_F(DiagQueueTest, FullQueueNeverBlocksAndKeepsTheLine) {
    mq_attr attr{};
    ASSERT_EQ(mq_getattr(queue_, &attr), 0);
    OnFreshThread([&] {
        for (long i = 0; i < attr.mq_maxmsg; i++)
            ASSERT_EQ(DiagPrint("fill %ld\n", i), 7);
        EXPECT_EQ(DiagPrint("kept\n"), -4);
        // A full line whose hand-over failed must not grow past its buffer.
        EXPECT_EQ(DiagPrint("%s", std::string(200, 'k').c_str()), -4);
        EXPECT_EQ(DiagPrint("more\n"), -4);
        DiagElement e; // room for the full line and the empty one after it
        ASSERT_EQ(DiagQueueReceive(queue_, e, 1000), 1);
        ASSERT_EQ(DiagQueueReceive(queue_, e, 1000), 1);
        EXPECT_EQ(DiagPrint("\n"), 1);
    });
    std::vector<Received> got = Drain();
    ASSERT_FALSE(got.empty());
    std::string expected = "kept" + std::string(97, 'k');
    bool found = false;
    for (const Received &r : got)
        found = found || r.text == expected;
    EXPECT_TRUE(found) << "the refused line goes out with the next hand-over";
}

TEST_F(DiagQueueTest, QueueOfAnotherUserIsIgnored) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the queue away";
    ASSERT_EQ(fchown(queue_, 12345, static_cast<gid_t>(-1)), 0) << std::strerror(errno);
    OnFreshThread([] { EXPECT_EQ(DiagPrint("secret\n"), 0); });
    EXPECT_TRUE(Drain().empty());
}

TEST(DiagPrintNoViewer, ReturnsZeroAndFormatsNothing) {
    SetDiagQueueName("/terrova-test.none");
    OnFreshThread([] {
        EXPECT_EQ(DiagPrint("nothing %s\n", "here"), 0);
        EXPECT_EQ(DiagPrint("%s", std::string(400, 'z').c_str()), 0);
    });
}

TEST(DiagPrintNoViewer, EchoCopiesFinishedLinesToStandardError) {
    SetDiagQueueName("/terrova-test.none");
    SetDiagEcho(true);
    testing::internal::CaptureStderr();
    OnFreshThread([] {
        EXPECT_EQ(DiagPrint("echo %d", 1), 6);
        EXPECT_EQ(DiagPrint(" done\n"), 6);
        DiagPrint("unfinished");
    });
    std::string err = testing::internal::GetCapturedStderr();
    SetDiagEcho(false);
    EXPECT_EQ(err, "echo 1 done\n");
}

// A child process reports with DIAG on; only the first bad arc-cosine
// argument of its run is reported.
TEST_F(DiagQueueTest, ArcCosineComplainsOncePerRun) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LACOS(1001);
        LACOS(-5000);
        ReportArcCosComplaint(true);
        LACOS(7777);
        ReportArcCosComplaint(true);
        DiagPrint("end\n");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::vector<Received> got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "Bad value to LACOS: 1001");
    EXPECT_EQ(got[1].text, "end");
}

// --- the viewer -------------------------------------------------------------

struct Viewer {
    pid_t pid = -1;
    int out = -1; // read end of its standard output
    int err = -1; // read end of its standard error
};

Viewer StartViewer(const std::vector<std::string> &args) {
    std::string path = std::string(TERROVA_BIN_DIR) + "/terrova-diag";
    std::vector<char *> argv;
    argv.push_back(path.data());
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int outPipe[2], errPipe[2];
    EXPECT_EQ(pipe(outPipe), 0);
    EXPECT_EQ(pipe(errPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    Viewer v;
    EXPECT_EQ(posix_spawn(&v.pid, path.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    v.out = outPipe[0];
    v.err = errPipe[0];
    return v;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    close(fd);
    return text;
}

int WaitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool QueueExists(const std::string &name) {
    mqd_t q = mq_open(name.c_str(), O_WRONLY);
    if (q == (mqd_t)-1) return false;
    mq_close(q);
    return true;
}

// Waits (up to about 10 s) until the viewer has created its queue.
bool WaitForQueue(const std::string &name) {
    for (int i = 0; i < 1000; i++) {
        if (QueueExists(name)) return true;
        usleep(10000);
    }
    return false;
}

TEST(DiagViewer, ShowsLinesOfAnotherProcessAndRemovesTheQueue) {
    std::string name = UniqueQueueName();
    Viewer v = StartViewer({"-n", "2", "--raw", "--queue", name});
    ASSERT_TRUE(WaitForQueue(name));

    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        SetDiagQueueName(name);
        DiagPrint("abc");
        DiagPrint("def\n");
        DiagPrint("%s\n", std::string(110, 'w').c_str());
        _exit(0);
    }
    EXPECT_EQ(WaitExit(writer), 0);
    EXPECT_EQ(ReadAll(v.out), "abcdef\n" + std::string(101, 'w') + "\n");
    ReadAll(v.err);
    EXPECT_EQ(WaitExit(v.pid), 0);
    EXPECT_FALSE(QueueExists(name)) << "the viewer removes its queue when it ends";
}

TEST(DiagViewer, StampsLinesWithTimeAndProcess) {
    std::string name = UniqueQueueName();
    Viewer v = StartViewer({"-n", "1", "--queue", name});
    ASSERT_TRUE(WaitForQueue(name));
    SetDiagQueueName(name);
    OnFreshThread([] { DiagPrint("stamped\n"); });
    SetDiagQueueName("/terrova-test.none");
    std::string out = ReadAll(v.out);
    ReadAll(v.err);
    EXPECT_EQ(WaitExit(v.pid), 0);
    // HH:MM:SS pid text
    ASSERT_GE(out.size(), 9u);
    EXPECT_EQ(out[2], ':');
    EXPECT_EQ(out[5], ':');
    EXPECT_EQ(out.substr(8), " " + std::to_string(getpid()) + " stamped\n");
}

TEST(DiagViewer, SecondViewerIsRefusedAndSignalEndsTheFirst) {
    std::string name = UniqueQueueName();
    Viewer first = StartViewer({"--queue", name});
    ASSERT_TRUE(WaitForQueue(name));

    Viewer second = StartViewer({"--queue", name});
    ReadAll(second.out);
    std::string err = ReadAll(second.err);
    EXPECT_EQ(WaitExit(second.pid), 1);
    EXPECT_NE(err.find("another viewer"), std::string::npos) << err;

    kill(first.pid, SIGTERM);
    ReadAll(first.out);
    ReadAll(first.err);
    EXPECT_EQ(WaitExit(first.pid), 0);
    EXPECT_FALSE(QueueExists(name));
}

TEST(DiagViewer, TakesOverAQueueLeftBehind) {
    std::string name = UniqueQueueName();
    mqd_t left = DiagQueueCreate(name); // as if a viewer had crashed
    ASSERT_NE(left, (mqd_t)-1);
    mq_close(left);
    SetDiagQueueName(name);
    OnFreshThread([] { DiagPrint("waiting\n"); });
    SetDiagQueueName("/terrova-test.none");

    Viewer v = StartViewer({"-n", "1", "--raw", "--queue", name});
    EXPECT_EQ(ReadAll(v.out), "waiting\n");
    ReadAll(v.err);
    EXPECT_EQ(WaitExit(v.pid), 0);
    EXPECT_FALSE(QueueExists(name));
}

TEST(DiagViewer, UsageErrorsAndHelp) {
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--help"}, 0},  {{"-n", "0"}, 2},        {{"-n", "x"}, 2},
        {{"--bogus"}, 2}, {{"--queue", "a/b"}, 2},
    };
    for (const Case &c : cases) {
        Viewer v = StartViewer(c.args);
        std::string out = ReadAll(v.out);
        ReadAll(v.err);
        EXPECT_EQ(WaitExit(v.pid), c.status) << c.args[0];
        if (c.status == 0) {
            EXPECT_NE(out.find("Usage: terrova-diag"), std::string::npos);
        }
    }
}

} // namespace
