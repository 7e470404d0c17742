// The --report files of a run: each FILE (.json, .csv or .svg, told by its
// ending, files/report_formats.h) is checked before anything is drawn, and is
// written whole (files/replace_file.h) at every moment the record knows
// (a section's results complete, the totals, each re-estimate) and at the
// end, from the run's report (calc/run_report.h). A write that fails lets
// the run go on and is tried again at the next moment; when the last one
// failed, the end tells it and the status is 3.
#pragma once

#include <string>

#include "calc/run_moments.h"
#include "calc/run_observer.h"
#include "calc/run_report.h"
#include "files/run_file_names.h"

// Checks every --report FILE of `names`: a known ending, not "-", not a
// device, FIFO or directory, a folder a file can be created in, not given
// twice and not another option's FILE. False with a message on standard
// error (status 2).
bool openReports(const RunFileNames& names);
// The report starts afresh (the friction law in use named).
void startReports();
// The run's moments and its end (not after a signal); the report is
// collected only when a file or a hook (whenTheReportChanges) wants it.
void reportMoment(RunMoment moment);
void reportProgramEnd(int status);
// The status after the report files' say, each failure told.
int finishReports(int status);

// The run's report as it stands (the page's buttons save it), and who is
// told each time it changes (nullptr: nobody), files or none.
const RunReport& currentReport();
void whenTheReportChanges(void (*hook)());

// The report files as an observer of the run: its moments and its end.
class RunReports : public RunObserver {
public:
    void momentReached(RunMoment moment) override { reportMoment(moment); }
    void programEnds(int status, bool, const Screen&) override { reportProgramEnd(status); }
};
