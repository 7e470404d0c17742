#include "platform/write_all.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/monotonic_ms.h"

namespace {

// Waits until `fd` takes output again or the deadline (< 0: none) passes.
// False with errno set when it will not.
bool waitWritable(int fd, long long deadline) {
    for (;;) {
        int wait = -1;
        if (deadline >= 0) {
            const long long left = deadline - monotonicMs();
            if (left <= 0) {
                errno = ETIMEDOUT;
                return false;
            }
            wait = static_cast<int>(left);
        }
        pollfd p{fd, POLLOUT, 0};
        const int rc = ::poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return false;
        // Readiness, or an error or hangup the next write() names.
        if (rc > 0) return true;
    }
}

}  // namespace

bool writeAll(int fd, const void* data, std::size_t size, int timeoutMs, std::size_t* written) {
    const char* const start = static_cast<const char*>(data);
    const char* bytes = start;
    const long long deadline = timeoutMs >= 0 ? monotonicMs() + timeoutMs : -1;
    bool ok = true;
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(fd, deadline)) continue;
        if (n == 0) errno = EIO;
        ok = false;
        break;
    }
    if (written) *written = static_cast<std::size_t>(bytes - start);
    return ok;
}

int reopenNonBlocking(int fd) {
    constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    int own = -1;
#ifdef __linux__
    // Any descriptor (a terminal, a file, a socket in the tests) by its name
    // in /proc; elsewhere /dev/fd/N would share the flags it is meant to leave.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    own = ::open(path, kFlags);
#endif
    if (own < 0 && ::isatty(fd)) {
        if (const char* name = ::ttyname(fd)) own = ::open(name, kFlags);
    }
    return own;
}
