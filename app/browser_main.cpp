// The program's entry point in a web page (build/web/pipehead.html): the
// browser host, the console's start-up and the calculator, run again each
// time the user asks for it. Every run keeps its record (the snapshots
// --record writes) and its answers (what --save-answers writes) in the
// page's memory, for "Save record" and "Save answers"; "Load answers…" runs
// the program again replaying a file, as --answers does. Its report (what
// --report writes) is there too, for "Save report", "Save table", "Save
// plot" and "Copy results", and the page draws the system curve from it.
// The page reads the results aloud at the run's moments, as a listener of
// the run's own.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "app/command_line.h"
#include "app/program_run.h"
#include "calc/run_observer.h"
#include "console/console_state.h"
#include "files/answers_file.h"
#include "files/report_files.h"
#include "files/report_formats.h"
#include "platform/browser/browser_host.h"

// The page reads aloud the results that stand at each moment of the run
// (the moment's number, as RunMoment counts them) from the screen's cells.
EM_JS(void, pageMoment, (int moment, const std::uint8_t* cells), { Module.page.moment(moment, cells); });

namespace {

// The page's own listener, told after the run's files: the voice for the
// results (each moment, with the screen's cells as they stand then), and
// the report: the run's own while it is on (told at each change), a copy
// once it has ended, taken at its end. A copy at every change made a long
// paste's time grow with the square of its sections.
class PageListener : public RunObserver {
public:
    void momentReached(RunMoment moment) override {
        packCells(theScreen(), cells_);
        pageMoment(static_cast<int>(moment), cells_);
    }
    void programEnds(int, bool, const Screen&) override {
        if (live_) ended_ = *live_;
        live_ = nullptr;
    }
    void reportChanged(const RunReport& report) { live_ = &report; }
    void runGone() { live_ = nullptr; }  // its report with it (its end kept a copy)
    const RunReport& report() const { return live_ ? *live_ : ended_; }

private:
    const RunReport* live_ = nullptr;
    RunReport ended_;
    std::uint8_t cells_[kPackedCellsSize];
};

// The one listener of the page, which lives as long as the page does, as
// thePage() does: the functions page.js calls reach its report.
PageListener& pageListener() {
    static PageListener listener;
    return listener;
}

const RunReport& pageReport() { return pageListener().report(); }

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

// The size in bytes of the answers of the run so far (it grows with each
// answer), 0 for none.
EMSCRIPTEN_KEEPALIVE double pipehead_answers_size() {
    struct stat st {};
    return ::stat(kSavedAnswersPath, &st) == 0 ? static_cast<double>(st.st_size) : 0;
}

// The most a replay reads (the page loads no more of a file than that and
// one byte, so a larger file is refused as --answers refuses it).
EMSCRIPTEN_KEEPALIVE double pipehead_most_replayed_bytes() { return static_cast<double>(kMostReplayedBytes); }

// The run's report as --report writes it: 0 JSON, 1 CSV, 2 the SVG plot.
EMSCRIPTEN_KEEPALIVE const char* pipehead_report_text(int kind) {
    static std::string text;
    text = reportText(pageReport(), kind == 0 ? ReportKind::kJson : kind == 1 ? ReportKind::kCsv : ReportKind::kSvg);
    return text.c_str();
}

// 1 once a calculation of the run has its system curve (its totals shown).
EMSCRIPTEN_KEEPALIVE int pipehead_report_has_curve() {
    for (const ReportCalculation& c : pageReport().calculations)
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
    std::string replayPath;
    PageListener& listener = pageListener();
    const auto reportChanged = [&listener](const RunReport& report) {
        listener.reportChanged(report);
        pageReportChanged();
    };
    for (;;) {
        const int status = runAsAsked(commandLineOfRun(replayPath), thePage(), reportChanged, &listener);
        listener.runGone();
        replayPath = waitForNextRun(status);
    }
}
