// The program's entry point in a web page (build/web/pipehead.html): the
// browser host, the console's start-up and the calculator, run again each
// time the user asks for it. Every run keeps its record (the snapshots
// --record writes) and its answers (what --save-answers writes) in the
// page's memory, for "Save record" and "Save answers"; "Load answers…" runs
// the program again replaying a file, as --answers does. Its report (what
// --report writes) is there too, for "Save report", "Save table", "Save
// plot" and "Copy results", and the page draws the system curve from it.
#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "app/command_line.h"
#include "app/program_run.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "files/answers_file.h"
#include "files/report_files.h"
#include "files/report_formats.h"
#include "platform/browser/browser_host.h"

namespace {

// In the page's own file system, which lives as long as the page.
constexpr const char* kRecordPath = "/pipehead-record.txt";
constexpr const char* kSavedAnswersPath = "/pipehead-answers.txt";

// A new run starts as a new program would: no keys left over, a blank
// screen, an empty record and answers file (the files a command line would
// name), and the answers to replay when the page has loaded some (their
// path; empty for none).
CommandLine prepareRun(const std::string& replayPath) {
    discardQueuedKeystrokes();
    emptyOneKeyBuffer();
    theScreen = Screen{};
    ::unlink(kRecordPath);
    CommandLine line;
    line.recordPath = kRecordPath;
    line.saveAnswersPath = kSavedAnswersPath;
    line.answersPath = replayPath;
    return line;
}

// The page redraws its plot when the run's report changes.
EM_JS(void, pageReportChanged, (), {
    if (Module.page.reportChanged) Module.page.reportChanged();
});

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

// The most a replay reads (the page loads no more of a file than that and
// one byte, so a larger file is refused as --answers refuses it).
EMSCRIPTEN_KEEPALIVE double pipehead_most_replayed_bytes() { return static_cast<double>(kMostReplayedBytes); }

// The run's report as --report writes it: 0 JSON, 1 CSV, 2 the SVG plot.
EMSCRIPTEN_KEEPALIVE const char* pipehead_report_text(int kind) {
    static std::string text;
    text = reportText(currentReport(), kind == 0 ? ReportKind::kJson : kind == 1 ? ReportKind::kCsv : ReportKind::kSvg);
    return text.c_str();
}

// 1 once a calculation of the run has its system curve (its totals shown).
EMSCRIPTEN_KEEPALIVE int pipehead_report_has_curve() {
    for (const ReportCalculation& c : currentReport().calculations)
        if (!c.curve.empty()) return 1;
    return 0;
}

// The answers of the run so far, as --save-answers writes them.
EMSCRIPTEN_KEEPALIVE const char* pipehead_answers_text() {
    static std::string text;
    text = fileText(kSavedAnswersPath);
    return text.c_str();
}
}

int main() {
    setUpProgramHandlers();
    std::setlocale(LC_CTYPE, "C.UTF-8");
    BrowserHost page;
    whenTheReportChanges(pageReportChanged);
    std::string replayPath;
    for (;;) replayPath = waitForNextRun(runAsAsked(prepareRun(replayPath), page));
}
