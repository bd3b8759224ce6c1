// DiagPrint: line assembly per thread and hand-over to the diagnostic queue.
//
// Each thread owns one DiagLine (thread_local). The
// text of a call is cut at 250 characters and walked one character at a time:
// BEL marks the line, BS steps back (never below column 1), TAB pads to the
// next multiple of 5, LF and FF hand the line over, VT is ignored, CR returns
// to column 0 without forgetting the longer tail. A line that reaches 101
// characters is handed over in pieces of 101.
//
// Writers never wait for the viewer: a line the full queue refuses is dropped
// whole (never kept to be glued to the next one) and counted process-wide; the
// count goes out as a line "(N lines lost)" of its own with the next line that
// any thread of the process hands over. The echo to standard error gets every
// line whether or not the queue took it.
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
#include "platform/terminal_text.h"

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

// Lines of this process that the queue refused and no "lines lost" line has
// reported yet. Any thread adds to it and takes it.
std::atomic<uint64_t> linesLost{0};

// Sends `text` (terminated, textLength characters before the terminator) as one
// element. Returns true when the queue took it.
bool SendElement(mqd_t q, const char *text, int32_t textLength, bool bell) {
    assert(textLength >= 0 && textLength < kDiagTextRoom);
    DiagElement element;
    element.time = static_cast<int64_t>(time(nullptr));
    element.pid = static_cast<int32_t>(getpid());
    element.length = bell ? -(textLength + 1) : textLength + 1;
    std::memcpy(element.text, text, textLength + 1);
    return mq_send(q, reinterpret_cast<const char *>(&element), kDiagHeaderSize + textLength + 1,
                   0) == 0;
}

// Sends the count of lost lines, if any, as a line of its own. A count the
// queue refuses stays to be sent later.
void SendLostCount(mqd_t q) {
    if (linesLost.load(std::memory_order_relaxed) == 0) return;
    uint64_t lost = linesLost.exchange(0, std::memory_order_relaxed);
    if (lost == 0) return; // another thread took it meanwhile
    char text[kDiagTextRoom];
    int length = std::snprintf(text, sizeof text, "(%llu lines lost)",
                               static_cast<unsigned long long>(lost));
    assert(length > 0 && length < kDiagTextRoom);
    if (!SendElement(q, text, length, false)) linesLost.fetch_add(lost, std::memory_order_relaxed);
}

// Hands the thread's line over: to standard error when the echo is on, and to
// the queue when one is open, after any count of lines lost earlier. The line
// is reset either way. Returns 0, or -4 when the queue refused the line (it is
// then dropped and counted).
int HandOver(DiagLine &line, const QueueHandle &handle) {
    assert(line.highWater < kDiagLineChars);
    line.text[line.highWater + 1] = '\0';
    const int32_t textLength = line.highWater + 1;
    const bool bell = line.bell;
    line.column = 0;
    line.highWater = -1;
    line.bell = false;

    if (echoToStderr.load(std::memory_order_relaxed)) {
        // A terminal shows the line's control bytes as escapes, never obeys them.
        const std::string shown =
            EscapeForTerminal({line.text, static_cast<std::size_t>(textLength)});
        std::fprintf(stderr, "%s\n", shown.c_str());
    }
    if (handle.q == (mqd_t)-1) return 0;
    SendLostCount(handle.q);
    if (SendElement(handle.q, line.text, textLength, bell)) return 0;
    linesLost.fetch_add(1, std::memory_order_relaxed);
    return -4;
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

// Walks `count` characters of text over the line. Every line finished on the
// way is handed over, even after one was refused. Returns 0, or the error code
// of the first refused hand-over.
int WalkText(DiagLine &line, const char *text, int count, const QueueHandle &handle) {
    int result = 0;
    auto handOver = [&] {
        int rc = HandOver(line, handle);
        if (result == 0) result = rc;
    };
    for (int i = 0; i < count && text[i] != '\0'; i++) {
        // The text positions end at 101: a full line goes out before anything
        // more is stored.
        if (line.column >= kDiagLineChars) handOver();
        switch (text[i]) {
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
        case '\f':
            handOver();
            break;
        case '\v':
            break;
        case '\r':
            line.column = 0;
            break;
        default:
            StoreChar(line, text[i]);
            break;
        }
        if (line.column >= kDiagLineChars) handOver();
    }
    return result;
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
