// The --record option in a run: the snapshot file is opened before anything
// is drawn, takes its snapshots while the program runs (at the moments the
// calculator names, calc/run_moments.h, each once its question waits; the
// format is files/snapshot_file.h's), and has its say in the exit status
// at the end. A failed write's message is kept for the end notice
// (files/end_notices.h). One per run, an observer of the run
// (calc/run_observer.h).
//
// Every function does nothing when no record was asked for.
#pragma once

#include <memory>
#include <string>

#include "calc/friction_law.h"
#include "calc/run_observer.h"
#include "files/end_notices.h"
#include "files/snapshot_file.h"

class RunRecording : public RunObserver {
public:
    explicit RunRecording(EndNotices& notices) : notices_(notices) {}

    // Opens the record `path` ("-": standard output, for a headless run
    // only); RunFiles keeps it off the standard descriptors. False, with a
    // message on standard error naming the file and the reason, when it
    // cannot be had.
    bool open(const std::string& path, bool interactive);

    // The descriptor the record is written to, -1 when there is none.
    int descriptor() const { return recordFd_; }

    // Snapshots at the questions from now on (the locale set: the glyphs
    // follow it), of a run computed with `law`.
    void start(FrictionLaw law);

    // The status of the run: `status`, or 3 in its place when a record write
    // failed and it is 0; the failure is told on standard error in every case.
    int finish(int status);

    // --- as the run's observer ---
    // A moment's snapshot is the screen once its question waits for the answer.
    void momentReached(RunMoment moment) override;
    void questionAsked(std::string_view prompt, const Screen& screen) override;
    // The end snapshot of a program that ended with `status` (not after a signal).
    void programEnds(int status, bool inputEnded, const Screen& screen) override;

private:
    std::string name() const;

    EndNotices& notices_;
    std::string recordPath_;
    int recordFd_ = -1;
    std::unique_ptr<SnapshotFile> record_;
    std::string pendingCaption_;  // of the moment whose question comes next
};
