#include "files/run_answers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "files/exit_status.h"
#include "files/run_answers.h"
#ifdef _WIN32
#include "platform/windows/error_codes.h"
#endif

namespace {

#ifdef _WIN32
constexpr int kReadFlags = O_RDONLY | O_BINARY;
#else
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
#endif

void reportFileError(std::string_view verb, std::string_view what, const std::string& path, int error) {
    reportCannot(verb, std::string(what) + " '" + printableName(path) + "'", error);
}

// The whole of the file open as `fd`; false with errno set.
bool readAll(int fd, std::string& contents) {
    char buf[8192];
    for (;;) {
        const auto n = ::read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
#ifdef _WIN32
            errno = errnoOfFailedCrtCall(true);
#endif
            if (errno == EINTR) continue;
            return false;
        }
        contents.append(buf, static_cast<std::size_t>(n));
    }
}

// Which file a descriptor is open on, as the system tells them apart.
struct FileIdentity {
    unsigned long long device = 0, file = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(int fd) {
#ifdef _WIN32
    BY_HANDLE_FILE_INFORMATION info;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
#endif
}

bool sameFile(int a, int b) {
    const auto first = identityOf(a), second = identityOf(b);
    return first && second && *first == *second;
}

// An ordinary file, which emptying the saved answers would cut (a pipe, a
// terminal or the null device has nothing to lose).
bool isOrdinaryFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The text of a line or a question as a message quotes it.
std::string quoted(std::string_view text) { return '"' + printableName(text) + '"'; }

}  // namespace

// The answers to replay, read whole; `fd` stays open for the comparison.
bool RunAnswers::readReplay(int& fd) {
    fd = ::open(replayPath.c_str(), kReadFlags);
#ifdef _WIN32
    if (fd < 0 && _doserrno != 0) errno = errnoOfFailedOpen(replayPath.c_str(), _doserrno);
#endif
    std::string contents;
    if (fd < 0 || !readAll(fd, contents)) {
        reportFileError("read", "the answers", replayPath, errno);
        return false;
    }
    replay = std::make_unique<AnswersReplay>(answerLinesOf(contents));
    return true;
}

// The file to save into: opened without truncating it, compared with the
// replayed one and with the record (which is never emptied), and only then
// emptied.
bool RunAnswers::openSave(int replayFd, int recordFd, const std::string& recordPath) {
    saveFd = AppendFile::open(savePath);
    if (saveFd < 0) {
        reportFileError("open", "the file for the saved answers", savePath, errno);
        return false;
    }
    if (replayFd >= 0 && sameFile(replayFd, saveFd)) {
        std::fprintf(stderr, "pipehead: --answers '%s' and --save-answers '%s' are the same file\n",
                     printableName(replayPath).c_str(), printableName(savePath).c_str());
        return false;
    }
    if (recordFd >= 0 && isOrdinaryFile(saveFd) && sameFile(recordFd, saveFd)) {
        std::fprintf(stderr, "pipehead: --record '%s' and --save-answers '%s' are the same file\n",
                     printableName(recordPath).c_str(), printableName(savePath).c_str());
        return false;
    }
    if (!AppendFile::truncate(saveFd, savePath)) {
        reportFileError("empty", "the file for the saved answers", savePath, errno);
        return false;
    }
    return true;
}

std::string RunAnswers::savedName() const { return "the saved answers '" + printableName(savePath) + "'"; }

std::string RunAnswers::misfitText(const AnswersReplay::Misfit& m) const {
    std::string text =
        "pipehead: the answers '" + printableName(replayPath) + "' do not fit at line " + std::to_string(m.line) + ": ";
    switch (m.why) {
        case AnswerFit::kCodeNotHeld:
            text += "its answer to " + quoted(m.asked) +
                    " holds a character no entry can hold (Backspace, Enter, Esc, or one without a glyph)";
            break;
        case AnswerFit::kNoQuestion:
            text += "it holds no question (" + quoted(m.carried) + ") where " + quoted(m.asked) + " was asked";
            break;
        default: text += "it answers " + quoted(m.carried) + " where " + quoted(m.asked) + " was asked"; break;
    }
    text += "; the keyboard took over there\n";
    return text;
}

bool RunAnswers::open(const std::string& replayFile, const std::string& saveFile, int recordFd,
                      const std::string& recordPath) {
    replayPath = replayFile;
    savePath = saveFile;
    if (replayPath.empty() && savePath.empty()) return true;
    int replayFd = -1;
    bool opened = replayPath.empty() || readReplay(replayFd);
    if (opened && !savePath.empty()) opened = openSave(replayFd, recordFd, recordPath);
    if (replayFd >= 0) ::close(replayFd);
    return opened;
}

void RunAnswers::start() {
    if (saveFd >= 0) {
        saver = std::make_unique<AnswersSaver>(saveFd);
        saver->file().whenAWriteFails([this](int error) { notices_.keep(cannotWriteMessage(savedName(), error)); });
        saver->start();
        saver_ = saver.get();
    }
    if (replay) {
        replay->whenItDoesNotFit([this] {
            misfitMessage = misfitText(*replay->misfit());
            notices_.keep(misfitMessage);
        });
        replay_ = replay.get();
    }
}

int RunAnswers::finish(int status) {
    if (saver) saver->file().finish();
    if (saver && saver->file().failed()) {
        reportCannotWrite(savedName(), saver->file().error());
        status = statusAfterFailure(status);
    }
    if (!misfitMessage.empty()) {
        std::fputs(misfitMessage.c_str(), stderr);
        if (status == kStatusDone) status = kAnswersDoNotFit;
    }
    return status;
}
