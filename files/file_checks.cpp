#include "files/file_checks.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#endif

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "files/exit_status.h"

namespace {

// Which file a descriptor is open on, as the system tells them apart: the
// device (volume) and the file on it. A device of 0 is one the system did
// not tell (Wine gives none for standard handles inherited from Unix): the
// file alone then counts.
struct FileIdentity {
    unsigned long long device = 0, file = 0;
    bool operator==(const FileIdentity& other) const {
        return file == other.file && (device == other.device || device == 0 || other.device == 0);
    }
};

std::optional<FileIdentity> identityOf(int fd) {
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info))
        return FileIdentity{info.dwVolumeSerialNumber,
                            (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    // Where that is refused (a standard handle under Wine), the file's id:
    // its low 64 bits are the file index.
    FILE_ID_INFO id;
    if (!GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) return std::nullopt;
    unsigned long long file = 0;
    std::memcpy(&file, id.FileId.Identifier, sizeof file);
    return FileIdentity{id.VolumeSerialNumber, file};
#else
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
#endif
}

// Two terminals that are one: the same device under two names, or the
// controlling terminal, which /dev/tty names too. A Windows process has
// one console.
bool sameTerminal(int a, int b) {
    if (!isTerminal(a) || !isTerminal(b)) return false;
#ifdef _WIN32
    return true;
#else
    struct stat first {};
    struct stat second {};
    if (::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev) return true;
    const pid_t session = ::tcgetsid(a);
    return session != -1 && session == ::tcgetsid(b);
#endif
}

// The terminal a run at a terminal draws on when its standard output is
// not one: the controlling terminal.
bool isControllingTerminal(int fd) {
#ifdef _WIN32
    return isTerminal(fd);
#else
    return ::tcgetsid(fd) != -1;
#endif
}

// The same file, or the same terminal.
bool sameTarget(int a, int b) { return sameFile(a, b) || sameTerminal(a, b); }

}  // namespace

bool sameFile(int a, int b) {
    const auto first = identityOf(a), second = identityOf(b);
    return first && second && *first == *second;
}

bool isOrdinaryFile(int fd) {
#ifdef _WIN32
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
#else
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
#endif
}

bool isTerminal(int fd) {
#ifdef _WIN32
    DWORD mode;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
#else
    return ::isatty(fd) != 0;
#endif
}

bool mayWriteRunFile(int fd, std::string_view option, const std::string& path, bool interactive) {
    const std::string named = std::string(option) + " '" + printableName(path) + "'";
    const char* refusal = nullptr;
    const bool drawnOn = isTerminal(STDOUT_FILENO) ? sameTerminal(fd, STDOUT_FILENO) : isControllingTerminal(fd);
    if (interactive && isTerminal(fd) && drawnOn)
        refusal = "is the terminal the screen is drawn on";
    else if ((isOrdinaryFile(STDIN_FILENO) || isTerminal(STDIN_FILENO)) && sameTarget(fd, STDIN_FILENO))
        refusal = "is standard input, where the keys come from";
    else if ((isOrdinaryFile(STDOUT_FILENO) || isTerminal(STDOUT_FILENO)) && sameTarget(fd, STDOUT_FILENO))
        refusal = "is standard output, where the final screen goes";
    if (!refusal) return true;
    std::fprintf(stderr, "pipehead: %s %s\n", named.c_str(), refusal);
    return false;
}
