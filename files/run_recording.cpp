/*
 * Turns the moments of a run into captioned snapshots of its screen, written to a file or to
 * standard output. A moment only leaves a caption behind; the next question takes the snapshot
 * under it, and the program's end takes the last one. When no descriptor was opened, no record is
 * made and the later calls change nothing.
 */
#include "files/run_recording.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "calc/friction_law.h"
#include "files/append_file.h"
#include "files/exit_status.h"
#include "files/file_checks.h"
#include "platform/renderer.h"

bool RunRecording::open(const std::string& path, bool interactive) {
    recordPath_ = path;
    if (path == "-") {
        if (interactive) {
            std::fprintf(stderr, "pipehead: --record - is for a headless run (keystrokes from a script)\n");
            return false;
        }
        recordFd_ = STDOUT_FILENO;
        return true;
    }
    recordFd_ = AppendFile::open(path);
    if (recordFd_ < 0) {
        reportCannot("open", "the record '" + printableName(recordPath_) + "'", errno);
        return false;
    }
    if (!mayWriteRunFile(recordFd_, "--record", path, interactive)) {
        ::close(recordFd_);
        // Back to -1, or start() would make a record on the closed descriptor.
        recordFd_ = -1;
        return false;
    }
    return true;
}

void RunRecording::start(FrictionLaw law) {
    if (recordFd_ < 0) return;
    record_ = std::make_unique<SnapshotFile>(recordFd_, localeIsUtf8());
    if (law != FrictionLaw::kOnePass) record_->noteInFirstCaption("friction " + std::string(frictionLawName(law)));
    record_->whenAWriteFails([this](int error) { notices_.keep(cannotWriteMessage(name(), error)); });
}

// A second such moment before any question replaces the caption, so only the later one gets a
// snapshot.
void RunRecording::momentReached(RunMoment moment) {
    // The record's snapshots are taken at a section's end and at "New gpm".
    if (record_ && moment != RunMoment::kSectionStarts && moment != RunMoment::kTotalsShown)
        pendingCaption_ = momentCaption(moment);
}

void RunRecording::questionAsked(std::string_view, const Screen& screen) {
    // A caption is set only while record_ exists, so past this check the pointer is not null.
    if (pendingCaption_.empty()) return;
    record_->snapshot(pendingCaption_, screen);
    pendingCaption_.clear();
}

void RunRecording::programEnds(int status, bool inputEnded, const Screen& screen) {
    if (!record_) return;
    record_->snapshot(endCaption(status, inputEnded), screen);
    record_->finish();
}

// The answers take this result next and put their misfit status only in place of kStatusDone, so a
// failed record outranks a misfit.
int RunRecording::finish(int status) {
    if (!record_ || !record_->failed()) return status;
    reportCannotWrite(name(), record_->error());
    return statusAfterFailure(status);
}

// The record as a message names it.
std::string RunRecording::name() const {
    return recordPath_ == "-" ? "the record to standard output" : "the record '" + printableName(recordPath_) + "'";
}
