// The diagnostic queue: a per-user POSIX message queue between the program's
// threads (writers, diag_print.cpp) and a viewer such as terrova-diag.
//
// Only a viewer creates the queue, with mode 0600, under a name that holds the
// user id, so the lines of two users of one machine never meet. A writer that
// finds no queue, or a queue that another user owns, treats the viewer as
// absent. One message carries one finished line; a writer that finds the queue
// full drops the line whole and later sends the number of lines it dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mqueue.h>
#include <string>
#include <string_view>

// Longest text of one line, and the room for it with its terminator.
constexpr int kDiagLineChars = 101;
constexpr int kDiagTextRoom = 104;

// One queue message. Only the header and the used part of text are sent.
struct DiagElement {
    int64_t time;   // the writer's time() when the line was handed over
    int32_t pid;    // the writer's process id
    int32_t length; // text length + 1; negative when the line held a BEL
    char text[kDiagTextRoom];
};
constexpr std::size_t kDiagHeaderSize = offsetof(DiagElement, text);

// The queue name of the calling user: "/PRINTF32." followed by the user id.
std::string DiagDefaultQueueName();

// The name that writers of this process open: the user's default unless
// SetDiagQueueName chose another (tests use private queues). Thread-safe.
std::string DiagQueueName();
void SetDiagQueueName(std::string_view name);

// Viewer side. Creates the queue `name` (mode 0600), or takes over an existing
// one that this user owns (left behind by a viewer that crashed). Returns the
// descriptor, or -1 with errno set (EACCES for a queue of another user). When
// `staleLines` is given it receives the number of lines that were waiting in a
// queue taken over (0 for a new queue).
mqd_t DiagQueueCreate(const std::string &name, long *staleLines = nullptr);

// Receives one element into `element`, waiting at most timeoutMs milliseconds
// (forever when negative). Returns 1 for an element, 0 on time-out, -1 on error
// (errno set; EINTR when a signal arrived). A malformed message (too short, or
// a length that disagrees with its size) is returned with text terminated.
int DiagQueueReceive(mqd_t queue, DiagElement &element, int timeoutMs);
