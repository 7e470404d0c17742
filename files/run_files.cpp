#include "files/run_files.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <deque>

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

}  // namespace

bool openRunFiles(const CommandLine& line, bool interactive) {
    const StandInsForClosedDescriptors standIns;
    if (!line.recordPath.empty() && !openRecording(line.recordPath, interactive)) return false;
    return openAnswers(line.answersPath, line.saveAnswersPath, recordingDescriptor(), line.recordPath);
}

void startRunFiles() {
    startRecording();
    startAnswers();
}

int finishRunFiles(int status) {
    if (noticeHolder && !noticeTexts.empty()) noticeHolder(nullptr);  // told here, once
    return finishAnswers(finishRecording(status));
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
