#include "files/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <limits.h>
#include <poll.h>
#endif
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "platform/windows/error_codes.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "files/append_whole.h"
#include "platform/write_all.h"

#ifdef _WIN32
// A handle with the right to append only: Windows then puts every write at
// the end of the file whole, as O_APPEND does, also with other writers.
int AppendFile::open(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = errnoOfFailedOpen(path.c_str(), GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd;
}

// An append-only handle cannot set the file's end: a second handle that may
// write empties it, and the first one goes on appending. Only a file on a
// disk has contents to empty (NUL or a pipe has none).
bool AppendFile::truncate(int fd, const std::string& path) {
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) return true;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = errnoOfFailedOpen(path.c_str(), GetLastError());
        return false;
    }
    CloseHandle(file);
    return true;
}

// Windows' strftime gives %z as the zone's name: the offset is computed, as
// the minutes between the local and the universal time of the moment.
std::string localDateAndTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{}, utc{};
    char text[64];
    if (::localtime_s(&local, &now) != 0 || ::gmtime_s(&utc, &now) != 0 ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return "date unknown";
    int days = local.tm_yday - utc.tm_yday;
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    const int minutes = days * 1440 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
    char offset[8];
    std::snprintf(offset, sizeof offset, " %c%02d%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                  std::abs(minutes) % 60);
    return std::string(text) + offset;
}
#else
// Without blocking: a FIFO that nobody reads would hold the open up for
// good (it fails with ENXIO instead), and a pipe, FIFO or terminal that stops
// reading must not hold up a write either. O_NONBLOCK does nothing to an
// ordinary file.
int AppendFile::open(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
}

// Only an ordinary file has contents to empty (a FIFO or /dev/null has none).
bool AppendFile::truncate(int fd, const std::string&) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) == 0;
}

std::string localDateAndTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64];
    if (!::localtime_r(&now, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local) == 0)
        return "date unknown";
    return text;
}
#endif

AppendFile::AppendFile(int fd) : fd_(fd) {
#ifndef _WIN32
    struct stat st {};
    stream_ = ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    ownNonBlocking_ = flags >= 0 && (flags & O_NONBLOCK);
#endif
}

AppendFile::~AppendFile() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
}

bool AppendFile::append(std::string_view text) {
    if (failed()) return false;
    if (!stream_) {
        if (appendWhole(fd_, text.data(), text.size())) return true;
        return fail(errno);
    }
    unsent_.append(text);
    if (!sendWhatItTakes()) return false;
    // A reader that has stopped: what it has not taken is not kept without
    // end. The run's own output (--record -) is waited on, as its final
    // screen is; another target has failed.
    if (unsent_.size() - sent_ > kMostUnsent) return fd_ <= STDERR_FILENO ? finish() : fail(EAGAIN);
    return true;
}

bool AppendFile::finish() {
    if (failed()) return false;
    const int patience = fd_ <= STDERR_FILENO ? kWaitForever : kFinishWaitMs;
    std::size_t written = 0;
    const bool ok = writeAll(fd_, unsent_.data() + sent_, unsent_.size() - sent_, patience, &written);
    sent_ += written;
    if (!ok) return fail(errno == ETIMEDOUT ? EAGAIN : errno);
    unsent_.clear();
    sent_ = 0;
    return true;
}

bool AppendFile::fail(int error) {
    error_ = error;
    unsent_.clear();
    sent_ = 0;
    if (tellFailure_) tellFailure_(error_);
    return false;
}

// Writes what the target takes now, and no more: until the write would
// block, on a descriptor of its own opened without blocking; on one shared
// with others (standard output), whose blocking mode is theirs too, as long
// as poll says it takes output, a pipe's atomic size at a time.
bool AppendFile::sendWhatItTakes() {
#ifdef _WIN32
    return true;
#else
    while (sent_ < unsent_.size()) {
        std::size_t size = unsent_.size() - sent_;
        if (!ownNonBlocking_) {
            pollfd p{fd_, POLLOUT, 0};
            const int ready = ::poll(&p, 1, 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return true;  // taken later
            if (size > PIPE_BUF) size = PIPE_BUF;
        }
        const ssize_t n = ::write(fd_, unsent_.data() + sent_, size);
        if (n > 0) {
            sent_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return fail(n == 0 ? EIO : errno);
    }
    unsent_.clear();
    sent_ = 0;
    return true;
#endif
}
