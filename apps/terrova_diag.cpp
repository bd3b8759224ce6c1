// terrova-diag: the viewer of Terrova's diagnostic lines.
//
// Creates this user's diagnostic queue, prints every line that Terrova's
// threads hand over, and removes the queue when it ends, so that writers go
// quiet again. Only one viewer reads a queue at a time.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diag/diag_queue.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

const char kUsage[] = "Usage: terrova-diag [--raw] [-n N] [--queue NAME]\n"
                      "Shows the diagnostic lines of Terrova programs run by this user.\n"
                      "\n"
                      "  --raw         print each line's text alone (no time and process id)\n"
                      "  -n N          exit after N lines\n"
                      "  --queue NAME  read the queue NAME instead of this user's default\n"
                      "                (%s)\n"
                      "  -h, --help    show this help and exit\n"
                      "\n"
                      "Each line is printed as HH:MM:SS PID TEXT in local time. A line that\n"
                      "asked for an alert rings the terminal bell. The viewer ends on Ctrl+C,\n"
                      "SIGTERM or after N lines, and removes the queue when it does.\n";

struct Options {
    bool raw = false;
    long limit = 0; // 0: no limit
    std::string queue;
};

// Returns 0 to go on, 1 after --help, 2 on a usage error.
int ParseOptions(int argc, char **argv, Options &opt) {
    opt.queue = DiagDefaultQueueName();
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::printf(kUsage, opt.queue.c_str());
            return 1;
        } else if (arg == "--raw") {
            opt.raw = true;
        } else if ((arg == "-n" || arg == "--queue") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--queue") {
                if (value.size() < 2 || value[0] != '/' ||
                    value.find('/', 1) != std::string::npos) {
                    std::fprintf(stderr, "terrova-diag: a queue name is '/' and a word: '%s'\n",
                                 value.c_str());
                    return 2;
                }
                opt.queue = value;
                continue;
            }
            char *end = nullptr;
            errno = 0;
            opt.limit = std::strtol(value.c_str(), &end, 10);
            if (errno != 0 || *end != '\0' || end == value.c_str() || opt.limit < 1) {
                std::fprintf(stderr, "terrova-diag: -n needs a positive number, not '%s'\n",
                             value.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "terrova-diag: unknown option '%s'\n", arg.c_str());
            std::fprintf(stderr, kUsage, opt.queue.c_str());
            return 2;
        }
    }
    return 0;
}

// Takes the lock that keeps a second viewer off the same queue. Returns the
// lock's descriptor, or -1 after saying why.
int LockViewer(const std::string &queue) {
    const char *runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtimeDir && runtimeDir[0] == '/' ? runtimeDir : "/tmp";
    std::string path = dir + "/terrova-diag" + queue.substr(1) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
        std::fprintf(stderr, "terrova-diag: cannot use the lock file %s: %s\n", path.c_str(),
                     fd < 0 ? std::strerror(errno) : "owned by another user");
        if (fd >= 0) close(fd);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr, "terrova-diag: another viewer is already reading %s\n", queue.c_str());
        close(fd);
        return -1;
    }
    return fd;
}

void PrintElement(const DiagElement &e, bool raw) {
    if (e.length < 0 && isatty(STDOUT_FILENO)) std::fputc('\a', stdout);
    if (raw) {
        std::printf("%s\n", e.text);
    } else {
        time_t when = static_cast<time_t>(e.time);
        struct tm local {};
        localtime_r(&when, &local);
        std::printf("%02d:%02d:%02d %ld %s\n", local.tm_hour, local.tm_min, local.tm_sec,
                    static_cast<long>(e.pid), e.text);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    Options opt;
    int rc = ParseOptions(argc, argv, opt);
    if (rc != 0) return rc == 1 ? 0 : 2;

    int lock = LockViewer(opt.queue);
    if (lock < 0) return 1;

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr); // no SA_RESTART: a wait ends on the signal
    sigaction(SIGTERM, &action, nullptr);

    mqd_t q = DiagQueueCreate(opt.queue);
    if (q == (mqd_t)-1) {
        std::fprintf(stderr, "terrova-diag: cannot create the queue %s: %s\n", opt.queue.c_str(),
                     errno == EACCES ? "it belongs to another user" : std::strerror(errno));
        return 1;
    }

    int status = 0;
    long seen = 0;
    while (!stopRequested && (opt.limit == 0 || seen < opt.limit)) {
        DiagElement element;
        // A bounded wait, so a stop signal is seen even where the wait is
        // restarted after the handler runs.
        int got = DiagQueueReceive(q, element, 250);
        if (got == 0) continue;
        if (got < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "terrova-diag: reading the queue failed: %s\n",
                         std::strerror(errno));
            status = 1;
            break;
        }
        PrintElement(element, opt.raw);
        seen++;
    }

    mq_close(q);
    mq_unlink(opt.queue.c_str());
    close(lock);
    return status;
}
