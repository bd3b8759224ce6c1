// Diagnostic output end to end: DiagPrint against a real POSIX message queue,
// and the viewer terrova-diag reading lines written by another process.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "diag/diag_print.h"
#include "diag/diag_queue.h"
#include "geometry/fixed_trig.h"
#include "model/display_settings.h"
#include "support/diag_capture.h"

extern char **environ;

namespace {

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
    void SetUp() override { ASSERT_TRUE(diag_.ok()) << std::strerror(errno); }

    // Every element waiting in the queue (waits briefly for stragglers).
    std::vector<Received> Drain(int timeoutMs = 50) {
        std::vector<Received> got;
        DiagElement e;
        while (diag_.Receive(e, timeoutMs) == 1)
            got.push_back({e.text, e.length});
        return got;
    }

    DiagCapture diag_{"print"};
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
    ASSERT_EQ(diag_.Receive(e, 1000), 1);
    EXPECT_STREQ(e.text, "stamp");
    EXPECT_EQ(e.pid, getpid());
    EXPECT_GE(e.time, before);
    EXPECT_LE(e.time, time(nullptr));
}

TEST_F(DiagQueueTest, PartialLineSurvivesAMissingViewer) {
    OnFreshThread([&] {
        EXPECT_EQ(DiagPrint("abc"), 3);
        SetDiagQueueName(kNoDiagQueue);
        EXPECT_EQ(DiagPrint("lost\n"), 0);
        SetDiagQueueName(diag_.name);
        EXPECT_EQ(DiagPrint("def\n"), 4);
    });
    std::vector<Received> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "abcdef");
}

// With the queue full, a line is dropped whole and counted; the count goes
// out as a line of its own with the next line the queue takes. The echo to
// standard error gets every line either way.
TEST_F(DiagQueueTest, FullQueueDropsWholeLinesAndReportsThem) {
    mq_attr attr{};
    ASSERT_EQ(mq_getattr(diag_.queue, &attr), 0);
    ASSERT_LE(attr.mq_maxmsg, 10);
    SetDiagEcho(true);
    testing::internal::CaptureStderr();
    std::vector<Received> filled;
    OnFreshThread([&] {
        for (long i = 0; i < attr.mq_maxmsg; i++)
            ASSERT_EQ(DiagPrint("fill %ld\n", i), 7);
        EXPECT_EQ(DiagPrint("dropped\n"), -4);
        // A line reaching 101 characters goes out as a piece, and is dropped
        // as one; the rest of the text starts a new line.
        EXPECT_EQ(DiagPrint("%s", std::string(200, 'k').c_str()), -4);
        EXPECT_EQ(DiagPrint("m\n"), -4);
        // Every line of one call is tried, and counted when dropped.
        EXPECT_EQ(DiagPrint("a\nb\n"), -4);
        filled = Drain();
        EXPECT_EQ(DiagPrint("after\n"), 6);
    });
    std::string err = testing::internal::GetCapturedStderr();
    SetDiagEcho(false);

    ASSERT_EQ(filled.size(), static_cast<std::size_t>(attr.mq_maxmsg));
    for (long i = 0; i < attr.mq_maxmsg; i++)
        EXPECT_EQ(filled[i].text, "fill " + std::to_string(i));
    std::vector<Received> got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "(5 lines lost)");
    EXPECT_EQ(got[0].length, 15);
    EXPECT_EQ(got[1].text, "after");

    std::string expectedErr;
    for (long i = 0; i < attr.mq_maxmsg; i++)
        expectedErr += "fill " + std::to_string(i) + "\n";
    expectedErr +=
        "dropped\n" + std::string(101, 'k') + "\n" + std::string(99, 'k') + "m\na\nb\nafter\n";
    EXPECT_EQ(err, expectedErr);
}

// Many threads write far more lines than the queue holds while a reader drains
// it slowly. Every element is one whole line of one writer, in each writer's
// order, or a count of lost lines; received and lost lines add up to the lines
// written, and the echo has every line.
TEST_F(DiagQueueTest, ManyWritersSlowReaderLinesStayWhole) {
    constexpr int kWriters = 8;
    constexpr int kLinesEach = 2000;
    mq_attr attr{};
    ASSERT_EQ(mq_getattr(diag_.queue, &attr), 0);

    SetDiagEcho(true);
    testing::internal::CaptureStderr();
    std::atomic<int> writersDone{0};
    std::vector<std::string> received;
    std::thread reader([&] {
        // Start reading only once the writers have filled the queue, so that
        // lines are dropped for certain; then read slowly.
        mq_attr now{};
        for (int i = 0; i < 10000 && writersDone.load() < kWriters; i++) {
            if (mq_getattr(diag_.queue, &now) == 0 && now.mq_curmsgs >= attr.mq_maxmsg) break;
            usleep(1000);
        }
        DiagElement e;
        for (;;) {
            int got = diag_.Receive(e, 100);
            if (got == 1) {
                received.push_back(e.text);
                usleep(200);
            } else if (writersDone.load() == kWriters) {
                break;
            }
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; w++) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kLinesEach; i++) {
                // Two calls per line: a dropped line must not leave its start
                // behind for the next one.
                DiagPrint("w%d ", w);
                DiagPrint("line %d\n", i);
            }
            writersDone++;
        });
    }
    for (std::thread &t : writers)
        t.join();
    reader.join();
    // The queue is empty again: the next line carries the count still pending.
    OnFreshThread([] { EXPECT_EQ(DiagPrint("final\n"), 6); });
    std::string err = testing::internal::GetCapturedStderr();
    SetDiagEcho(false);
    for (const Received &r : Drain())
        received.push_back(r.text);

    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), "final");
    received.pop_back();
    std::vector<int> next(kWriters, 0); // lowest line number each writer may show next
    long lines = 0, lost = 0, notices = 0;
    for (const std::string &text : received) {
        int w = -1, i = -1, n = 0;
        long count = 0;
        if (std::sscanf(text.c_str(), "w%d line %d%n", &w, &i, &n) == 2 &&
            n == static_cast<int>(text.size()) && w >= 0 && w < kWriters && i < kLinesEach) {
            EXPECT_GE(i, next[w]) << "out of order or repeated: " << text;
            next[w] = i + 1;
            lines++;
        } else if (std::sscanf(text.c_str(), "(%ld lines lost)%n", &count, &n) == 1 &&
                   n == static_cast<int>(text.size()) && count > 0) {
            lost += count;
            notices++;
        } else {
            ADD_FAILURE() << "not a whole line of a writer: '" << text << "'";
        }
    }
    EXPECT_GT(notices, 0) << "the queue never overflowed";
    EXPECT_EQ(lines + lost, static_cast<long>(kWriters) * kLinesEach)
        << lines << " received, " << lost << " reported lost";

    // The echo: every line of every writer, whole and in each writer's order.
    std::vector<int> echoed(kWriters, 0);
    std::size_t pos = 0;
    while (pos < err.size()) {
        std::size_t end = err.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        std::string text = err.substr(pos, end - pos);
        pos = end + 1;
        if (text == "final") continue;
        int w = -1, i = -1, n = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "w%d line %d%n", &w, &i, &n), 2) << text;
        ASSERT_EQ(n, static_cast<int>(text.size())) << text;
        ASSERT_TRUE(w >= 0 && w < kWriters) << text;
        EXPECT_EQ(i, echoed[w]) << text;
        echoed[w] = i + 1;
    }
    for (int w = 0; w < kWriters; w++)
        EXPECT_EQ(echoed[w], kLinesEach) << "writer " << w;
}

TEST_F(DiagQueueTest, QueueOfAnotherUserIsIgnored) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the queue away";
    ASSERT_EQ(fchown(diag_.queue, 12345, static_cast<gid_t>(-1)), 0) << std::strerror(errno);
    OnFreshThread([] { EXPECT_EQ(DiagPrint("secret\n"), 0); });
    EXPECT_TRUE(Drain().empty());
}

TEST(DiagPrintNoViewer, ReturnsZeroAndFormatsNothing) {
    SetDiagQueueName(kNoDiagQueue);
    OnFreshThread([] {
        EXPECT_EQ(DiagPrint("nothing %s\n", "here"), 0);
        EXPECT_EQ(DiagPrint("%s", std::string(400, 'z').c_str()), 0);
    });
}

TEST(DiagPrintNoViewer, EchoCopiesFinishedLinesToStandardError) {
    SetDiagQueueName(kNoDiagQueue);
    SetDiagEcho(true);
    testing::internal::CaptureStderr();
    OnFreshThread([] {
        EXPECT_EQ(DiagPrint("echo %d", 1), 6);
        EXPECT_EQ(DiagPrint(" done\n"), 6);
        DiagPrint("x\x1b]0;owned\x07y\n"); // a macro's SAY text with a title change
        DiagPrint("unfinished");
    });
    std::string err = testing::internal::GetCapturedStderr();
    SetDiagEcho(false);
    EXPECT_EQ(err, "echo 1 done\nx\\x1b]0;ownedy\n"); // BEL rings the bell, ESC is shown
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

// The test's environment with the variables `unset` removed and `set`
// ("NAME=value") added.
std::vector<std::string> EnvironmentWith(const std::vector<std::string> &unset,
                                         const std::vector<std::string> &set) {
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; e++) {
        std::string entry = *e;
        bool drop = false;
        for (const std::string &name : unset)
            drop = drop || entry.compare(0, name.size() + 1, name + "=") == 0;
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// Starts terrova-diag with `args`, in the test's environment or in `env`.
Viewer StartViewer(const std::vector<std::string> &args,
                   const std::vector<std::string> *env = nullptr) {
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
    std::vector<char *> envp;
    if (env != nullptr) {
        for (const std::string &e : *env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
    }
    Viewer v;
    EXPECT_EQ(posix_spawn(&v.pid, path.c_str(), &actions, nullptr, argv.data(),
                          env != nullptr ? envp.data() : environ),
              0);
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

// Waits up to about 10 s for the process to end; kills it when it does not.
// Returns its exit status as WaitExit does, or -1 when it had to be killed.
int WaitExitWithin(pid_t pid) {
    for (int i = 0; i < 1000; i++) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    }
    kill(pid, SIGKILL);
    WaitExit(pid);
    return -1;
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
    std::string name = UniqueDiagQueueName("viewer");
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
    std::string name = UniqueDiagQueueName("viewer");
    Viewer v = StartViewer({"-n", "1", "--queue", name});
    ASSERT_TRUE(WaitForQueue(name));
    SetDiagQueueName(name);
    OnFreshThread([] { DiagPrint("stamped\n"); });
    SetDiagQueueName(kNoDiagQueue);
    std::string out = ReadAll(v.out);
    ReadAll(v.err);
    EXPECT_EQ(WaitExit(v.pid), 0);
    // HH:MM:SS pid text
    ASSERT_GE(out.size(), 9u);
    EXPECT_EQ(out[2], ':');
    EXPECT_EQ(out[5], ':');
    std::string expected = " ";
    expected.append(std::to_string(getpid())).append(" stamped\n");
    EXPECT_EQ(out.substr(8), expected);
}

TEST(DiagViewer, SecondViewerIsRefusedAndSignalEndsTheFirst) {
    std::string name = UniqueDiagQueueName("viewer");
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

// A viewer that takes over a queue left by one that crashed says how many
// lines were waiting in it, then shows them.
TEST(DiagViewer, TakesOverAQueueLeftBehind) {
    std::string name = UniqueDiagQueueName("viewer");
    mqd_t left = DiagQueueCreate(name); // as if a viewer had crashed
    ASSERT_NE(left, (mqd_t)-1);
    mq_close(left);
    SetDiagQueueName(name);
    OnFreshThread([] {
        DiagPrint("waiting\n");
        DiagPrint("and waiting\n");
    });
    SetDiagQueueName(kNoDiagQueue);

    Viewer v = StartViewer({"-n", "2", "--raw", "--queue", name});
    EXPECT_EQ(ReadAll(v.out), "waiting\nand waiting\n");
    std::string err = ReadAll(v.err);
    EXPECT_NE(err.find(name + " still held 2 lines"), std::string::npos) << err;
    EXPECT_EQ(WaitExit(v.pid), 0);
    EXPECT_FALSE(QueueExists(name));
}

// Control and escape bytes of a line are shown as \xHH, whether DiagPrint
// stored them or another writer of this user put them on the queue.
TEST(DiagViewer, ShowsControlBytesEscaped) {
    std::string name = UniqueDiagQueueName("viewer");
    Viewer v = StartViewer({"-n", "3", "--raw", "--queue", name});
    ASSERT_TRUE(WaitForQueue(name));
    SetDiagQueueName(name);
    OnFreshThread([] {
        DiagPrint("clear \x1b[2J\x1b]0;title\x07 done\n");
        DiagPrint("del \x7f \xc2\xb0\n");
    });
    SetDiagQueueName(kNoDiagQueue);
    mqd_t q = mq_open(name.c_str(), O_WRONLY);
    ASSERT_NE(q, (mqd_t)-1) << std::strerror(errno);
    DiagElement e{};
    const char foreign[] = "cr\rlf\nend";
    std::memcpy(e.text, foreign, sizeof foreign);
    e.length = sizeof foreign;
    ASSERT_EQ(mq_send(q, reinterpret_cast<const char *>(&e), kDiagHeaderSize + sizeof foreign, 0),
              0);
    mq_close(q);

    EXPECT_EQ(ReadAll(v.out), "clear \\x1b[2J\\x1b]0;title done\n"
                              "del \\x7f \xc2\xb0\n"
                              "cr\\x0dlf\\x0aend\n");
    ReadAll(v.err);
    EXPECT_EQ(WaitExit(v.pid), 0);
}

TEST(DiagViewer, StopSignalsEndItCleanly) {
    for (int sig : {SIGINT, SIGTERM}) {
        std::string name = UniqueDiagQueueName("viewer");
        Viewer v = StartViewer({"--queue", name});
        ASSERT_TRUE(WaitForQueue(name));
        kill(v.pid, sig);
        ReadAll(v.out);
        ReadAll(v.err);
        EXPECT_EQ(WaitExit(v.pid), 0) << strsignal(sig);
        EXPECT_FALSE(QueueExists(name)) << strsignal(sig);
    }
}

// Where the viewer keeps its lock: in $XDG_RUNTIME_DIR when set, else in a
// folder of the user's own under $TMPDIR (or /tmp), which it creates with mode
// 0700 and refuses when another user could have set it up or write to it.
TEST(DiagViewer, LockFolder) {
    char scratchTemplate[] = "/tmp/terrova-lock-test.XXXXXX";
    ASSERT_NE(mkdtemp(scratchTemplate), nullptr);
    const std::string scratch = scratchTemplate;
    const std::string own = "/terrova-" + std::to_string(geteuid());
    struct Case {
        const char *what;
        std::string env;                                  // "XDG_RUNTIME_DIR=..." or "TMPDIR=..."
        std::function<void(const std::string &)> prepare; // given the case's folder
        std::string lockFolder; // relative to the case's folder; empty: refused
        const char *complaint;  // for a refusal
        bool needsRoot;
    } cases[] = {
        {"runtime folder", "XDG_RUNTIME_DIR=", [](const std::string &d) { mkdir(d.c_str(), 0700); },
         "/", nullptr, false},
        {"runtime folder others may write to", "XDG_RUNTIME_DIR=",
         [](const std::string &d) {
             mkdir(d.c_str(), 0700);
             chmod(d.c_str(), 0777);
         },
         "", "others may write", false},
        {"own folder created", "TMPDIR=", [](const std::string &) {}, own, nullptr, false},
        {"own folder kept", "TMPDIR=",
         [&](const std::string &d) { mkdir((d + own).c_str(), 0700); }, own, nullptr, false},
        {"own folder others may write to", "TMPDIR=",
         [&](const std::string &d) {
             mkdir((d + own).c_str(), 0700);
             chmod((d + own).c_str(), 0777);
         },
         "", "others may write", false},
        {"own folder group may write to", "TMPDIR=",
         [&](const std::string &d) {
             mkdir((d + own).c_str(), 0700);
             chmod((d + own).c_str(), 0770);
         },
         "", "others may write", false},
        {"own folder is a symbolic link", "TMPDIR=",
         [&](const std::string &d) {
             mkdir((d + "/elsewhere").c_str(), 0700);
             symlink((d + "/elsewhere").c_str(), (d + own).c_str());
         },
         "", "symbolic link", false},
        {"own folder is a file", "TMPDIR=",
         [&](const std::string &d) { close(open((d + own).c_str(), O_CREAT | O_WRONLY, 0600)); },
         "", "not a folder", false},
        {"own folder of another user", "TMPDIR=",
         [&](const std::string &d) {
             mkdir((d + own).c_str(), 0700);
             EXPECT_EQ(chown((d + own).c_str(), 12345, 12345), 0);
         },
         "", "another user", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        if (c.needsRoot && geteuid() != 0) continue;
        const std::string folder = scratch + "/" + std::to_string(n++);
        if (c.env.rfind("TMPDIR=", 0) == 0) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        }
        c.prepare(folder);
        std::vector<std::string> env =
            EnvironmentWith({"XDG_RUNTIME_DIR", "TMPDIR"}, {c.env + folder});
        std::string name = UniqueDiagQueueName("viewer");
        Viewer v = StartViewer({"--queue", name}, &env);
        if (c.lockFolder.empty()) {
            EXPECT_EQ(WaitExitWithin(v.pid), 1) << c.what;
            ReadAll(v.out);
            std::string err = ReadAll(v.err);
            EXPECT_NE(err.find(c.complaint), std::string::npos) << c.what << ": " << err;
            EXPECT_NE(err.find(folder), std::string::npos) << c.what << ": " << err;
            EXPECT_FALSE(QueueExists(name)) << c.what;
            mq_unlink(name.c_str()); // when a viewer started although it should not have
            continue;
        }
        ASSERT_TRUE(WaitForQueue(name)) << c.what;
        std::string lockFolder = folder + (c.lockFolder == "/" ? "" : c.lockFolder);
        struct stat st {};
        EXPECT_EQ(lstat(lockFolder.c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
        std::string lock = lockFolder + "/terrova-diag" + name.substr(1) + ".lock";
        EXPECT_EQ(lstat(lock.c_str(), &st), 0) << c.what << ": " << lock;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        kill(v.pid, SIGTERM);
        ReadAll(v.out);
        ReadAll(v.err);
        EXPECT_EQ(WaitExit(v.pid), 0) << c.what;
    }
    std::string remove = "rm -rf '" + scratch + "'";
    EXPECT_EQ(std::system(remove.c_str()), 0);
}

// A queue under the viewer's name that belongs to another user: the viewer
// says so, naming the queue, and leaves it alone.
TEST(DiagViewer, QueueOfAnotherUserIsNamed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the queue away";
    std::string name = UniqueDiagQueueName("viewer");
    mqd_t q = DiagQueueCreate(name);
    ASSERT_NE(q, (mqd_t)-1);
    ASSERT_EQ(fchown(q, 12345, static_cast<gid_t>(-1)), 0) << std::strerror(errno);
    mq_close(q);

    Viewer v = StartViewer({"--queue", name});
    ReadAll(v.out);
    std::string err = ReadAll(v.err);
    EXPECT_EQ(WaitExit(v.pid), 1);
    EXPECT_NE(err.find("the queue " + name + " belongs to another user"), std::string::npos) << err;
    EXPECT_TRUE(QueueExists(name)) << "another user's queue stays";
    mq_unlink(name.c_str());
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
