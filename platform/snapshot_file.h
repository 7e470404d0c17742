// The record of a run (--record FILE): the screen appended to a file at the
// moments where the results of a run stand complete, so a run can be kept.
//
// Moments: each time "More pipe (y/n) ?" is asked (a section's results are
// complete), each time "New gpm (y,n)?" is asked (the totals, the pumping
// power and the latest re-estimate), and the end of the program (F10,
// Ctrl+Break, the end of the input, an error report; never from a signal
// handler). A question's snapshot is the screen once the question is
// written and its answer awaited (the question hook, console/question_hook.h).
//
// A snapshot is one caption line, then the 25 lines of the screen as the
// headless mode prints them (screenAsText), each ended by a line feed:
//
//   == More pipe (y/n) ?, section 1, pipehead 1.0.0, 2026-12-24 12:34:56 +0000
//   == New gpm (y,n)?, section 2
//   == end by F10 or Ctrl+Break, section 1
//   == end of input, help screen
//   == end by error report 11, section 3
//
// The section counts from 1 in each calculation (again from 1 after the
// reset that follows "New gpm"): the section being entered, or the last one
// entered. The program's first snapshot adds the version and the local date
// and time. Each snapshot is one write of an AppendFile
// (platform/append_file.h), so what the screen showed is in the file even
// when the program is killed a moment later, and two programs recording
// into one file never mix their lines. A write that fails is not tried
// again: the run goes on (the screen is the user's first copy) and the
// failure is kept for the end.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen.h"
#include "platform/append_file.h"

class RunRecord {
public:
    // Opens `path` for appending, creating an ordinary file (mode 0666 less
    // the umask) when there is none; never truncates. The descriptor, or -1
    // with errno set.
    static int open(const std::string& path) { return AppendFile::open(path); }

    // Records into `fd`, the glyphs as the headless mode shows them (UTF-8
    // or "?"). The destructor closes `fd` unless it is a standard descriptor.
    RunRecord(int fd, bool utf8);
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    // A line entry waits with `prompt` on `screen`.
    void questionAsked(std::string_view prompt, const Screen& screen);
    // The program ended with `status` (a run-time error's number, or 0 for
    // F10, Ctrl+Break and, with `inputHasEnded`, the end of the input): the
    // last snapshot, then what the target has not taken yet
    // (AppendFile::finish).
    void programEnded(int status, bool inputHasEnded, const Screen& screen);

    // Called once, with the errno, when the first write fails.
    void whenAWriteFails(std::function<void(int)> tell) { file_.whenAWriteFails(std::move(tell)); }

    bool failed() const { return file_.failed(); }
    int error() const { return file_.error(); }  // errno of the first failed write

private:
    void snapshot(std::string_view moment, const Screen& screen);
    std::string caption(std::string_view moment);

    AppendFile file_;
    bool utf8_;
    int section_ = 0;  // 0: no section entered yet
    enum class Question { kNone, kMorePipe, kNewGpm } lastQuestion_ = Question::kNone;
    bool captionedOnce_ = false;
};

// Feeds the question hook's calls to `record` with the console's screen
// (nullptr: the hook is taken away).
void recordQuestionsInto(RunRecord* record);
