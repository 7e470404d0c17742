#include "platform/run_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

std::string localDateAndTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64];
    if (!::localtime_r(&now, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local) == 0)
        return "date unknown";
    return text;
}

RunRecord* hookedRecord = nullptr;

void onQuestion(std::string_view prompt) {
    if (hookedRecord) hookedRecord->questionAsked(prompt, theScreen);
}

}  // namespace

int RunRecord::open(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
}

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
    if (!writeAll(fd_, text.data(), text.size())) error_ = errno;
}

void recordQuestionsInto(RunRecord* record) {
    hookedRecord = record;
    setQuestionHook(record ? onQuestion : nullptr);
}
