#include "platform/run_record.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "console/question_hook.h"
#include "platform/headless.h"
#include "platform/write_all.h"

namespace {

// The prompts the record knows (as the calculator passes them to the entry).
constexpr std::string_view kPipeIdPrompt = "Pipe ID (inches)";  // the first entry of every section
constexpr std::string_view kMorePipePrompt = "More pipe (y/n) ";
constexpr std::string_view kNewGpmPrompt = "New gpm (y,n)";

// What was asked, as the screen shows it.
std::string asShown(std::string_view prompt) {
    std::string shown(prompt);
    shown += '?';
    return shown;
}

#ifdef _WIN32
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
std::string localDateAndTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64];
    if (!::localtime_r(&now, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local) == 0)
        return "date unknown";
    return text;
}
#endif

RunRecord* hookedRecord = nullptr;

void onQuestion(std::string_view prompt) {
    if (hookedRecord) hookedRecord->questionAsked(prompt, theScreen);
}

}  // namespace

#ifdef _WIN32
// A handle with the right to append only: Windows then puts every write at
// the end of the file whole, as O_APPEND does, also with other writers.
int RunRecord::open(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        errno = error == ERROR_ACCESS_DENIED                                     ? EACCES
                : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT
                                                                                 : EIO;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd;
}
#else
int RunRecord::open(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
}
#endif

RunRecord::RunRecord(int fd, bool utf8) : fd_(fd), utf8_(utf8) {}

RunRecord::~RunRecord() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
}

void RunRecord::questionAsked(std::string_view prompt, const Screen& screen) {
    if (prompt == kPipeIdPrompt) {
        // A section follows "More pipe" answered yes; anything else before
        // it (the start, the reset after "New gpm") starts a calculation.
        section_ = lastQuestion_ == Question::kMorePipe ? section_ + 1 : 1;
        lastQuestion_ = Question::kNone;
    } else if (prompt == kMorePipePrompt) {
        lastQuestion_ = Question::kMorePipe;
        snapshot(asShown(prompt), screen);
    } else if (prompt == kNewGpmPrompt) {
        lastQuestion_ = Question::kNewGpm;
        snapshot(asShown(prompt), screen);
    }
}

void RunRecord::programEnded(int status, bool inputHasEnded, const Screen& screen) {
    if (status != 0)
        snapshot("end by error report " + std::to_string(status), screen);
    else if (inputHasEnded)
        snapshot("end of input", screen);
    else
        snapshot("end by F10 or Ctrl+Break", screen);
}

std::string RunRecord::caption(std::string_view moment) {
    std::string line = "== ";
    line += moment;
    line += section_ == 0 ? ", help screen" : ", section " + std::to_string(section_);
    if (!captionedOnce_) {
        captionedOnce_ = true;
        line += ", pipehead " PIPEHEAD_VERSION ", " + localDateAndTime();
    }
    line += '\n';
    return line;
}

void RunRecord::snapshot(std::string_view moment, const Screen& screen) {
    const std::string text = caption(moment) + screenAsText(screen, utf8_);
    if (failed()) return;  // a record with a gap is not continued
    // One write(), unless the system takes less at once.
    if (writeAll(fd_, text.data(), text.size())) return;
    error_ = errno;
    if (tellFailure_) tellFailure_(error_);
}

void recordQuestionsInto(RunRecord* record) {
    hookedRecord = record;
    setQuestionHook(record ? onQuestion : nullptr);
}
