// The program's entry point in a web page (build/web/pipehead.html): the
// browser host, the console's start-up and the calculator, run again each
// time the user asks for it. Every run keeps its record (the snapshots
// --record writes) and its answers (what --save-answers writes) in the
// page's memory, for "Save record" and "Save answers"; "Load answers…" runs
// the program again replaying a file, as --answers does.
#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "app/command_line.h"
#include "app/program_run.h"
#include "platform/browser/browser_host.h"

namespace {

// In the page's own file system, which lives as long as the page.
constexpr const char* kRecordPath = "/pipehead-record.txt";
constexpr const char* kSavedAnswersPath = "/pipehead-answers.txt";

// The command line of a run: the files a command line would name, the
// record emptied first, and the answers to replay when the page has loaded
// some (their path; empty for none). Everything else a run starts from
// (the console, the run, the files) the runner makes fresh for each run.
CommandLine commandLineOfRun(const std::string& replayPath) {
    ::unlink(kRecordPath);
    CommandLine line;
    line.recordPath = kRecordPath;
    line.saveAnswersPath = kSavedAnswersPath;
    line.answersPath = replayPath;
    return line;
}

std::string fileText(const char* path) {
    std::string text;
    const int fd = ::open(path, O_RDONLY);
    char block[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(n));
    if (fd >= 0) ::close(fd);
    return text;
}

}  // namespace

extern "C" {
// The record of the run so far (or of the run that has ended).
EMSCRIPTEN_KEEPALIVE const char* pipehead_record_text() {
    static std::string text;
    text = fileText(kRecordPath);
    return text.c_str();
}

// The answers of the run so far, as --save-answers writes them.
EMSCRIPTEN_KEEPALIVE const char* pipehead_answers_text() {
    static std::string text;
    text = fileText(kSavedAnswersPath);
    return text.c_str();
}
}

int main() {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::string replayPath;
    for (;;) replayPath = waitForNextRun(runAsAsked(commandLineOfRun(replayPath), thePage()));
}
