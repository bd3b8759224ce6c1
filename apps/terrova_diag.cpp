// terrova-diag: the viewer of Terrova's diagnostic lines.
//
// Creates this user's diagnostic queue, prints every line that Terrova's
// threads hand over (control bytes shown escaped), and removes the queue when
// it ends, so that writers go quiet again. Only one viewer reads a queue at a
// time: a lock file in a folder of this user's own keeps a second one off.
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
#include "platform/terminal_text.h"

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
                      "Each line is printed as HH:MM:SS PID TEXT in local time, with control\n"
                      "characters shown as \\xHH. A line that asked for an alert rings the\n"
                      "terminal bell. When the queue was full a program drops whole lines and\n"
                      "later says \"(N lines lost)\". The viewer ends on Ctrl+C, SIGTERM or\n"
                      "after N lines, and removes the queue when it does.\n"
                      "\n"
                      "One viewer reads a queue at a time; its lock file is kept in\n"
                      "$XDG_RUNTIME_DIR, or else in $TMPDIR/terrova-UID (/tmp/terrova-UID).\n";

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

// Why a folder must not hold the lock, or nullptr when it may: it must be a
// folder of this user that no one else may write to.
const char *FolderFault(const struct stat &st) {
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    if (st.st_uid != geteuid()) return "it belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others may write to it";
    return nullptr;
}

// Opens the folder for the lock file: $XDG_RUNTIME_DIR when it is set, else
// "terrova-<uid>" under $TMPDIR or /tmp, created with mode 0700 when missing.
// A folder that another user owns or may write to is refused, and so is the
// own folder when it is a symbolic link: someone could otherwise hold the lock
// first and keep the viewer from starting. Returns the folder's descriptor
// (its path in `path`), or -1 after saying why.
int OpenLockFolder(std::string &path) {
    const char *runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    const bool runtime = runtimeDir != nullptr && runtimeDir[0] == '/';
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (runtime) {
        path = runtimeDir;
    } else {
        const char *tmpDir = std::getenv("TMPDIR");
        path = tmpDir != nullptr && tmpDir[0] == '/' ? tmpDir : "/tmp";
        path += "/terrova-" + std::to_string(static_cast<unsigned long>(geteuid()));
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "terrova-diag: cannot create the lock folder %s: %s\n",
                         path.c_str(), std::strerror(errno));
            return -1;
        }
        flags |= O_NOFOLLOW;
    }
    const char *fault = nullptr;
    struct stat st {};
    int dir = open(path.c_str(), flags);
    if (dir < 0 && !runtime && lstat(path.c_str(), &st) == 0)
        fault = S_ISLNK(st.st_mode) ? "it is a symbolic link" : FolderFault(st);
    else if (dir < 0)
        fault = std::strerror(errno);
    else if (fstat(dir, &st) != 0)
        fault = std::strerror(errno);
    else
        fault = FolderFault(st);
    if (fault != nullptr) {
        std::fprintf(stderr, "terrova-diag: refusing the lock folder %s: %s\n", path.c_str(),
                     fault);
        if (dir >= 0) close(dir);
        return -1;
    }
    return dir;
}

// Takes the lock that keeps a second viewer off the same queue. Returns the
// lock's descriptor, or -1 after saying why.
int LockViewer(const std::string &queue) {
    std::string folderPath;
    int folder = OpenLockFolder(folderPath);
    if (folder < 0) return -1;
    std::string name = "terrova-diag" + queue.substr(1) + ".lock";
    int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    int openError = errno;
    close(folder);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
        std::fprintf(stderr, "terrova-diag: cannot use the lock file %s/%s: %s\n",
                     folderPath.c_str(), name.c_str(),
                     fd < 0 ? std::strerror(openError) : "owned by another user");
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

// Prints one line. Control and escape bytes of its text are shown as \xHH, so
// that a line cannot move the cursor, retitle the window or hide itself.
void PrintElement(const DiagElement &e, bool raw) {
    if (e.length < 0 && isatty(STDOUT_FILENO)) std::fputc('\a', stdout);
    std::string text = EscapeForTerminal(e.text);
    if (raw) {
        std::printf("%s\n", text.c_str());
    } else {
        time_t when = static_cast<time_t>(e.time);
        struct tm local {};
        localtime_r(&when, &local);
        std::printf("%02d:%02d:%02d %ld %s\n", local.tm_hour, local.tm_min, local.tm_sec,
                    static_cast<long>(e.pid), text.c_str());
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

    long stale = 0;
    mqd_t q = DiagQueueCreate(opt.queue, &stale);
    if (q == (mqd_t)-1 && errno == EACCES) {
        std::fprintf(stderr,
                     "terrova-diag: the queue %s belongs to another user; Terrova's writers "
                     "ignore it. Have its owner remove it, or read another with --queue NAME.\n",
                     opt.queue.c_str());
        return 1;
    }
    if (q == (mqd_t)-1) {
        std::fprintf(stderr, "terrova-diag: cannot create the queue %s: %s\n", opt.queue.c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (stale > 0)
        std::fprintf(stderr,
                     "terrova-diag: the queue %s still held %ld line%s from an earlier viewer; "
                     "they come first\n",
                     opt.queue.c_str(), stale, stale == 1 ? "" : "s");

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
