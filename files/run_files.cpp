#include "files/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>

#include "calc/run_moments.h"
#include "files/report_files.h"
#include "files/run_answers.h"
#include "files/run_recording.h"

namespace {

EndNoticeHolder noticeHolder = nullptr;
// Every text handed to the holder stays alive: a signal may be telling it.
std::deque<std::string> noticeTexts;

#ifdef _WIN32
bool descriptorClosed(int fd) { return _get_osfhandle(fd) == -1; }
constexpr const char* kNullDevice = "NUL";
#else
bool descriptorClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }
constexpr const char* kNullDevice = "/dev/null";
#endif

// A closed standard descriptor would be the first one free: a file opened
// for the run would take it, and the screen or a message meant for it would
// land in the file. So /dev/null stands in for each that is closed while the
// files are opened, and is closed again after: a closed standard input or
// output is then reported as it is without them.
class StandInsForClosedDescriptors {
public:
    StandInsForClosedDescriptors() {
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
            if (!descriptorClosed(fd)) continue;
            const int null = ::open(kNullDevice, O_RDWR);
            if (null < 0) continue;
            if (null != fd) {
                ::dup2(null, fd);
                ::close(null);
            }
            standIn_[fd] = true;
        }
    }
    ~StandInsForClosedDescriptors() {
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
            if (standIn_[fd]) ::close(fd);
    }
    StandInsForClosedDescriptors(const StandInsForClosedDescriptors&) = delete;
    StandInsForClosedDescriptors& operator=(const StandInsForClosedDescriptors&) = delete;

private:
    bool standIn_[STDERR_FILENO + 1] = {};
};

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

bool openRunFiles(const CommandLine& line, bool interactive) {
    const StandInsForClosedDescriptors standIns;
    // The reports are checked before the saved answers' file is opened,
    // which empties it: a report refused for naming that file leaves it as
    // it was. They are checked again once the files exist, since a file
    // that was missing (a link to none) is only then told by its identity.
    if (!line.reportPaths.empty() && !openReports(line)) return false;
    if (!line.recordPath.empty() && !openRecording(line.recordPath, interactive)) return false;
    if (!openAnswers(line.answersPath, line.saveAnswersPath, recordingDescriptor(), line.recordPath, interactive))
        return false;
    return openReports(line);
}

void startRunFiles() {
    startRecording();
    startAnswers();
    startReports();
    setMomentListener([](RunMoment moment) {
        recordMoment(moment);
        reportMoment(moment);
    });
}

void runFilesAtProgramEnd(int status) {
    setMomentListener(nullptr);
    recordProgramEnd(status);
    answersAtProgramEnd(status);
    reportProgramEnd(status);
}

int finishRunFiles(int status) {
    if (noticeHolder && !noticeTexts.empty()) noticeHolder(nullptr);  // told here, once
    return finishReports(finishAnswers(finishRecording(status)));
}

void setEndNoticeHolder(EndNoticeHolder holder) { noticeHolder = holder; }

void keepEndNotice(const std::string& message) {
    noticeTexts.push_back((noticeTexts.empty() ? std::string() : noticeTexts.back()) + message);
    if (noticeHolder) noticeHolder(&noticeTexts.back());
}

std::string printableName(std::string_view name) {
    std::string shown;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            shown += escape;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}
