#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "platform/windows/error_codes.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/append_whole.h"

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
int AppendFile::open(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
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

AppendFile::~AppendFile() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
}

bool AppendFile::append(std::string_view text) {
    if (failed()) return false;
    if (appendWhole(fd_, text.data(), text.size())) return true;
    error_ = errno;
    if (tellFailure_) tellFailure_(error_);
    return false;
}
