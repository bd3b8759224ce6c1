// The per-user diagnostic queue: naming, creation and reading (see diag_queue.h).
#include "diag/diag_queue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Queue depth that an unprivileged user may create (the kernel's default limit).
constexpr long kQueueDepth = 10;

// The writers' queue name when a test chose one; empty for the default.
std::mutex queueNameLock;
std::string queueNameOverride;

} // namespace

std::string DiagDefaultQueueName() {
    return "/PRINTF32." + std::to_string(static_cast<unsigned long>(getuid()));
}

std::string DiagQueueName() {
    std::lock_guard<std::mutex> guard(queueNameLock);
    return queueNameOverride.empty() ? DiagDefaultQueueName() : queueNameOverride;
}

void SetDiagQueueName(std::string_view name) {
    std::lock_guard<std::mutex> guard(queueNameLock);
    queueNameOverride = name;
}

mqd_t DiagQueueCreate(const std::string &name, long *staleLines) {
    if (staleLines != nullptr) *staleLines = 0;
    mq_attr attr{};
    attr.mq_maxmsg = kQueueDepth;
    attr.mq_msgsize = sizeof(DiagElement);
    mqd_t q = mq_open(name.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0600, &attr);
    if (q != (mqd_t)-1 || errno != EEXIST) return q;

    // A queue of that name exists: take it over if it is ours and fits.
    q = mq_open(name.c_str(), O_RDONLY);
    if (q == (mqd_t)-1) return q;
    struct stat st {};
    mq_attr existing{};
    if (fstat(q, &st) != 0 || st.st_uid != geteuid()) {
        mq_close(q);
        errno = EACCES;
        return (mqd_t)-1;
    }
    if (mq_getattr(q, &existing) == 0 &&
        existing.mq_msgsize >= static_cast<long>(sizeof(DiagElement))) {
        if (staleLines != nullptr) *staleLines = existing.mq_curmsgs;
        return q;
    }
    // Ours but too small for an element: make it again.
    mq_close(q);
    mq_unlink(name.c_str());
    return mq_open(name.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0600, &attr);
}

int DiagQueueReceive(mqd_t queue, DiagElement &element, int timeoutMs) {
    mq_attr attr{};
    if (mq_getattr(queue, &attr) != 0) return -1;
    // mq_receive wants room for the queue's largest message.
    char buffer[8192];
    if (attr.mq_msgsize > static_cast<long>(sizeof buffer)) {
        errno = EMSGSIZE;
        return -1;
    }
    ssize_t n;
    if (timeoutMs < 0) {
        n = mq_receive(queue, buffer, sizeof buffer, nullptr);
    } else {
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += (timeoutMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec++;
            deadline.tv_nsec -= 1000000000L;
        }
        n = mq_timedreceive(queue, buffer, sizeof buffer, nullptr, &deadline);
    }
    if (n < 0) return errno == ETIMEDOUT ? 0 : -1;

    std::memset(&element, 0, sizeof element);
    std::size_t used = std::min(static_cast<std::size_t>(n), sizeof element);
    std::memcpy(&element, buffer, used);
    std::size_t textBytes = used > kDiagHeaderSize ? used - kDiagHeaderSize : 0;
    element.text[std::min<std::size_t>(textBytes, kDiagTextRoom - 1)] = '\0';
    return 1;
}
