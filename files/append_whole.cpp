#include "files/append_whole.h"

#include "platform/write_all.h"

#ifdef _WIN32
// The record's handle may only append (which keeps other writers' entries
// whole), and a handle that may only append cannot cut the file back.
bool appendWhole(int fd, const void* data, std::size_t size) { return writeAll(fd, data, size); }
#else
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The lock, tried without blocking until `waitMs` have passed: another
// program holding it must not hold the calculator up for long.
bool lockWithin(int fd, int waitMs) {
    const timespec pause{0, 1000000};  // 1 ms
    for (int waited = 0;; ++waited) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || waited >= waitMs) return false;
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace

bool appendWhole(int fd, const void* data, std::size_t size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return writeAll(fd, data, size);
    const bool locked = lockWithin(fd, kLockWaitMs);
    // Where the entry begins: the end of the file, which no writer that
    // takes the lock moves while it is held.
    const off_t start = locked && ::fstat(fd, &st) == 0 ? st.st_size : -1;
    std::size_t written = 0;
    const bool ok = writeAll(fd, data, size, kWaitForever, &written);
    const int error = errno;
    if (!ok && written > 0 && start >= 0) {
        while (::ftruncate(fd, start) != 0 && errno == EINTR) {}
    }
    if (locked) ::flock(fd, LOCK_UN);
    errno = error;
    return ok;
}
#endif
