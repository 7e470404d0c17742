#include "platform/snapshot_file.h"

#include "console/question_hook.h"
#include "platform/headless/headless.h"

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

RunRecord* hookedRecord = nullptr;

void onQuestion(std::string_view prompt) {
    if (hookedRecord) hookedRecord->questionAsked(prompt, theScreen);
}

}  // namespace

RunRecord::RunRecord(int fd, bool utf8) : file_(fd), utf8_(utf8) {}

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
    file_.finish();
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
    file_.append(caption(moment) + screenAsText(screen, utf8_));
}

void recordQuestionsInto(RunRecord* record) {
    hookedRecord = record;
    setQuestionHook(record ? onQuestion : nullptr);
}
