// DiagPrint: line assembly per thread and hand-over to the diagnostic queue.
//
// Each thread owns one DiagLine (thread_local). The
// text of a call is cut at 250 characters and walked one character at a time:
// BEL marks the line, BS steps back (never below column 1), TAB pads to the
// next multiple of 5, LF and FF hand the line over, VT is ignored, CR returns
// to column 0 without forgetting the longer tail. A line that reaches 101
// characters is handed over in pieces of 101.
#include "diag/diag_print.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diag/diag_queue.h"

namespace {

constexpr int kFormatMax = 250;

struct DiagLine {
    int32_t column = 0;     // where the next character goes
    int32_t highWater = -1; // highest position written; -1 for an empty line
    bool bell = false;      // a BEL was written in this line
    char text[kDiagTextRoom] = {};
};

// Destroyed with its thread; a partial line left at that moment is lost.
thread_local DiagLine threadLine;
std::atomic<bool> echoToStderr{false};

// The open queue of one call, closed when the call ends.
struct QueueHandle {
    mqd_t q = (mqd_t)-1;
    ~QueueHandle() {
        if (q != (mqd_t)-1) mq_close(q);
    }
};

// Opens the queue by name. Returns 1 when open, 0 when there is no queue of
// this user, -1 when it exists but cannot be opened.
int OpenQueue(QueueHandle &handle) {
    std::string name = DiagQueueName();
    handle.q = mq_open(name.c_str(), O_WRONLY | O_NONBLOCK);
    if (handle.q == (mqd_t)-1) return errno == ENOENT ? 0 : -1;
    struct stat st {};
    if (fstat(handle.q, &st) != 0 || st.st_uid != geteuid()) {
        // Someone else's queue under our name: never write our lines to it.
        mq_close(handle.q);
        handle.q = (mqd_t)-1;
        return 0;
    }
    return 1;
}

// Hands the thread's line over: to the queue when one is open, to standard
// error when the echo is on. Returns 0, or -4 when the queue refused the line
// (the line then stays as it is for the next hand-over).
int HandOver(DiagLine &line, const QueueHandle &handle) {
    assert(line.highWater < kDiagLineChars);
    line.text[line.highWater + 1] = '\0';
    int32_t length = line.highWater + 2;
    if (line.bell) length = -length;

    if (handle.q != (mqd_t)-1) {
        DiagElement element;
        element.time = static_cast<int64_t>(time(nullptr));
        element.pid = static_cast<int32_t>(getpid());
        element.length = length;
        std::memcpy(element.text, line.text, line.highWater + 2);
        if (mq_send(handle.q, reinterpret_cast<const char *>(&element),
                    kDiagHeaderSize + line.highWater + 2, 0) != 0)
            return -4;
    }
    if (echoToStderr.load(std::memory_order_relaxed)) std::fprintf(stderr, "%s\n", line.text);

    line.column = 0;
    line.highWater = -1;
    line.bell = false;
    return 0;
}

// Stores one printable character at the column. Positions skipped over by a
// backspace at the start of a line are blanked, so no text of an earlier line
// (or a stray terminator) shows through.
void StoreChar(DiagLine &line, char c) {
    for (int32_t gap = line.highWater + 1; gap < line.column; gap++)
        line.text[gap] = ' ';
    line.text[line.column] = c;
    if (line.column > line.highWater) line.highWater = line.column;
    line.column++;
}

void Tab(DiagLine &line) {
    int32_t target = line.column - line.column % 5 + 5;
    if (target > kDiagLineChars) target = kDiagLineChars;
    while (line.column < target) {
        if (line.column > line.highWater) {
            line.text[line.column] = ' ';
            line.highWater = line.column;
        }
        line.column++;
    }
}

// Walks `count` characters of text over the line. Returns 0, or the hand-over's
// error code (the rest of the text is then dropped).
int WalkText(DiagLine &line, const char *text, int count, const QueueHandle &handle) {
    for (int i = 0; i < count && text[i] != '\0'; i++) {
        char c = text[i];
        // A line left full by a failed hand-over goes out before anything is
        // added, so the buffer is never written past its 101 text positions.
        if (line.column >= kDiagLineChars) {
            int rc = HandOver(line, handle);
            if (rc != 0) return rc;
        }
        switch (c) {
        case '\a':
            line.bell = true;
            break;
        case '\b':
            line.column = line.column - 1 < 1 ? 1 : line.column - 1;
            break;
        case '\t':
            Tab(line);
            break;
        case '\n':
        case '\f': {
            int rc = HandOver(line, handle);
            if (rc != 0) return rc;
            break;
        }
        case '\v':
            break;
        case '\r':
            line.column = 0;
            break;
        default:
            StoreChar(line, c);
            break;
        }
        if (line.column >= kDiagLineChars) {
            int rc = HandOver(line, handle);
            if (rc != 0) return rc;
        }
    }
    return 0;
}

} // namespace

void SetDiagEcho(bool on) {
    echoToStderr.store(on, std::memory_order_relaxed);
}

int DiagPrint(const char *format, ...) {
    QueueHandle handle;
    int opened = OpenQueue(handle);
    if (opened < 0) return -1;
    if (opened == 0 && !echoToStderr.load(std::memory_order_relaxed)) return 0;

    char buffer[kFormatMax + 1];
    va_list args;
    va_start(args, format);
    int produced = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (produced < 0) return produced - 1000;
    int used = produced > kFormatMax ? kFormatMax : produced;

    int rc = WalkText(threadLine, buffer, used, handle);
    return rc != 0 ? rc : used;
}
