#include "files/run_answers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "files/exit_status.h"
#include "files/file_checks.h"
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

// Two options that name one file.
void reportSameFile(const char* option, const std::string& path, const char* other, const std::string& otherPath) {
    std::fprintf(stderr, "pipehead: %s '%s' and %s '%s' are the same file\n", option, printableName(path).c_str(),
                 other, printableName(otherPath).c_str());
}

enum class ReadEnd { kWhole, kFailed, kTooLarge };

// The whole of the file open as `fd`, up to `most` bytes: kTooLarge past
// them (an ordinary file is known to be by its size, before it is read),
// kFailed with errno set. The contents are read straight into one buffer,
// which grows by doubling, or is the file's size at once.
ReadEnd readAtMost(int fd, std::size_t most, std::string& contents) {
    constexpr std::size_t kLeastRoom = 64 * 1024, kMostAtOnce = 1 << 20;
    std::size_t room = kLeastRoom;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (static_cast<unsigned long long>(st.st_size) > most) return ReadEnd::kTooLarge;
        room = static_cast<std::size_t>(st.st_size) + 1;  // one more: the end is seen, or that it grows
    }
    std::size_t used = 0;
    for (;;) {
        if (used == contents.size()) {
            if (used > most) return ReadEnd::kTooLarge;
            contents.resize(std::min(std::max(room, used * 2), most + 1));
        }
        const auto n =
            ::read(fd, contents.data() + used, static_cast<unsigned>(std::min(contents.size() - used, kMostAtOnce)));
        if (n == 0) {
            contents.resize(used);
            return ReadEnd::kWhole;
        }
        if (n < 0) {
#ifdef _WIN32
            errno = errnoOfFailedCrtCall(true);
#endif
            if (errno == EINTR) continue;
            return ReadEnd::kFailed;
        }
        used += static_cast<std::size_t>(n);
    }
}

// The text of a line or a question as a message quotes it. A line longer
// than any question (up to a 64 MiB line of a file) is cut, at a character.
std::string quoted(std::string_view text) {
    constexpr std::size_t kMostQuoted = 100;
    if (text.size() <= kMostQuoted) return '"' + printableName(text) + '"';
    std::size_t cut = kMostQuoted;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return '"' + printableName(text.substr(0, cut)) + "\"...";
}

}  // namespace

// The answers to replay, read whole (up to the most a replay reads); `fd`
// stays open for the comparison.
bool RunAnswers::readReplay(int& fd) {
    fd = ::open(replayPath.c_str(), kReadFlags);
#ifdef _WIN32
    if (fd < 0 && _doserrno != 0) errno = errnoOfFailedOpen(replayPath.c_str(), _doserrno);
#endif
    try {
        std::string contents;
        const ReadEnd end = fd < 0 ? ReadEnd::kFailed : readAtMost(fd, kMostReplayedBytes, contents);
        if (end == ReadEnd::kTooLarge) {
            std::fprintf(stderr,
                         "pipehead: cannot read the answers '%s': larger than %d MiB, the most a replay reads\n",
                         printableName(replayPath).c_str(), static_cast<int>(kMostReplayedBytes >> 20));
            return false;
        }
        if (end == ReadEnd::kFailed) {
            reportFileError("read", "the answers", replayPath, errno);
            return false;
        }
        replay = std::make_unique<AnswersReplay>(std::move(contents));
    } catch (const std::bad_alloc&) {
        reportFileError("read", "the answers", replayPath, ENOMEM);
        return false;
    }
    return true;
}

// The file to save into: opened without truncating it, compared with the
// replayed one and with the record (which is never emptied), and only then
// emptied.
bool RunAnswers::openSave(int replayFd, int recordFd, const std::string& recordPath, bool interactive) {
    saveFd = AppendFile::open(savePath);
    if (saveFd < 0) {
        reportFileError("open", "the file for the saved answers", savePath, errno);
        return false;
    }
    if (replayFd >= 0 && sameFile(replayFd, saveFd)) {
        reportSameFile("--answers", replayPath, "--save-answers", savePath);
        return false;
    }
    if (recordFd >= 0 && isOrdinaryFile(saveFd) && sameFile(recordFd, saveFd)) {
        reportSameFile("--record", recordPath, "--save-answers", savePath);
        return false;
    }
    if (!mayWriteRunFile(saveFd, "--save-answers", savePath, interactive)) return false;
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
                      const std::string& recordPath, bool interactive) {
    replayPath = replayFile;
    savePath = saveFile;
    if (replayPath.empty() && savePath.empty()) return true;
    int replayFd = -1;
    bool opened = replayPath.empty() || readReplay(replayFd);
    // The record would add its snapshots to the answers, which then no
    // longer fit at their next replay.
    if (opened && replayFd >= 0 && recordFd >= 0 && (isOrdinaryFile(recordFd) || isTerminal(recordFd)) &&
        sameFile(replayFd, recordFd)) {
        reportSameFile("--answers", replayPath, "--record", recordPath);
        opened = false;
    }
    if (opened && !savePath.empty()) opened = openSave(replayFd, recordFd, recordPath, interactive);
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
