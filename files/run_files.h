// The files of one run, asked for on the command line: the record
// (--record, files/run_recording.h), the answers (--answers and
// --save-answers, files/run_answers.h) and the reports (--report,
// files/report_files.h), with the messages they keep for the end
// (files/end_notices.h). The runner makes one for each run: they are
// opened before anything is drawn, listen to the run while the program runs
// (recording(), answers() and reports() are observers of the run), and have their say
// in the exit status at the end: an error report's number or a signal's
// status first, then 3 (a failed write), then 4 (answers that do not fit).
#pragma once

#include <string>
#include <utility>

#include "files/end_notices.h"
#include "files/report_files.h"
#include "files/run_answers.h"
#include "files/run_file_names.h"
#include "files/run_recording.h"

class RunFiles {
public:
    // `reportChanged` (none: no one) is told the run's report each time it
    // changes (files/report_files.h).
    explicit RunFiles(RunReports::Watcher reportChanged = nullptr)
        : recording_(notices_), answers_(notices_), reports_(std::move(reportChanged)) {}
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    // Opens every file named, each on a descriptor above the standard ones,
    // which stay as they were (a closed one stays closed); false, with a
    // message on standard error naming the file and the reason, when one
    // cannot be had (status 2).
    bool open(const RunFileNames& names, bool interactive);
    // Fed from now on (the locale set: the record's glyphs follow it), by a
    // run computed with `law`.
    void start(FrictionLaw law);
    // The status of the run after what the files have to say, each message
    // told on standard error.
    int finish(int status);

    RunRecording& recording() { return recording_; }
    RunAnswers& answers() { return answers_; }
    RunReports& reports() { return reports_; }
    // Who holds the end's messages while the program runs, for an end by a
    // signal before finish() can tell them (a terminal run hands them to its
    // terminating signals' handler).
    EndNotices& notices() { return notices_; }

private:
    EndNotices notices_;
    RunRecording recording_;
    RunAnswers answers_;
    RunReports reports_;
};
