// The --report files of a run: each FILE (.json, .csv or .svg, told by its
// ending, files/report_formats.h) is checked before anything is drawn, and is
// written whole (files/replace_file.h) at every moment the record knows
// (a section's results complete, the totals, each re-estimate) and at the
// end, from the run's report (calc/run_report.h). A write that fails lets
// the run go on and is tried again at the next moment; when the last one
// failed, the end tells it and the status is 3.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "calc/run_moments.h"
#include "calc/run_observer.h"
#include "calc/run_report.h"
#include "files/report_formats.h"
#include "files/run_file_names.h"

class RunReports : public RunObserver {
public:
    // `changed` (none: no one) is told the report each time it changes, from
    // the start on (the page draws its plot from it and saves it).
    using Watcher = std::function<void(const RunReport&)>;
    explicit RunReports(Watcher changed = nullptr) : changed(std::move(changed)) {}

    // Checks every --report FILE of `names`: a known ending, not "-", not a
    // device, FIFO or directory, a folder a file can be created in, not
    // given twice and not another option's FILE. False with a message on
    // standard error (status 2).
    bool open(const RunFileNames& names);
    // The report of a run computed with `law`, from now on.
    void start(FrictionLaw law);
    // The status after the report files' say, each failure told.
    int finish(int status);

    // --- as the run's observer: its moments and its end (not after a
    // signal); the report is collected only when a file or a watcher wants it
    void momentReached(RunMoment moment) override;
    void programEnds(int status, bool inputEnded, const Screen& screen) override;

private:
    struct ReportFile {
        std::string path;
        ReportKind kind;
        int lastError = 0;  // of the last write, 0 when it went well
    };
    bool wanted() const;
    void writeAll();

    std::vector<ReportFile> files;
    RunReport report;
    Watcher changed;
};
