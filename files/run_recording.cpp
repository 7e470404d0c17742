#include "files/run_recording.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "calc/friction_law.h"
#include "calc/run_moments.h"
#include "console/input_wait.h"
#include "console/question_hook.h"
#include "console/screen.h"
#include "files/exit_status.h"
#include "files/run_files.h"
#include "files/snapshot_file.h"
#include "platform/renderer.h"

namespace {

std::string recordPath;
int recordFd = -1;
std::unique_ptr<SnapshotFile> record;
std::string pendingCaption;  // of the moment whose question comes next

void onQuestion(std::string_view) {
    if (pendingCaption.empty()) return;
    record->snapshot(pendingCaption, theScreen);
    pendingCaption.clear();
}

// The record as a message names it.
std::string recordName() {
    return recordPath == "-" ? "the record to standard output" : "the record '" + printableName(recordPath) + "'";
}

}  // namespace

// A moment's snapshot is the screen once its question waits for the answer.
void recordMoment(RunMoment moment) {
    // The record's snapshots are taken at a section's end and at "New gpm".
    if (record && moment != RunMoment::kSectionStarts && moment != RunMoment::kTotalsShown)
        pendingCaption = momentCaption(moment);
}

bool openRecording(const std::string& path, bool interactive) {
    recordPath = path;
    if (path == "-") {
        if (interactive) {
            std::fprintf(stderr, "pipehead: --record - is for a headless run (keystrokes from a script)\n");
            return false;
        }
        recordFd = STDOUT_FILENO;
        return true;
    }
    recordFd = SnapshotFile::open(path);
    if (recordFd < 0) {
        reportCannot("open", "the record '" + printableName(recordPath) + "'", errno);
        return false;
    }
    if (!mayWriteRunFile(recordFd, "--record", path, interactive)) {
        ::close(recordFd);
        recordFd = -1;
        return false;
    }
    return true;
}

int recordingDescriptor() { return recordFd; }

void startRecording() {
    if (recordFd < 0) return;
    record = std::make_unique<SnapshotFile>(recordFd, localeIsUtf8());
    if (frictionLaw() != FrictionLaw::kOnePass)
        record->noteInFirstCaption("friction " + std::string(frictionLawName(frictionLaw())));
    record->whenAWriteFails([](int error) { keepEndNotice(cannotWriteMessage(recordName(), error)); });
    setQuestionHook(onQuestion);
}

void recordProgramEnd(int status) {
    if (!record) return;
    setQuestionHook(nullptr);
    record->snapshot(endCaption(status, inputEnded()), theScreen);
    record->finish();
}

int finishRecording(int status) {
    if (!record || !record->failed()) return status;
    reportCannotWrite(recordName(), record->error());
    return statusAfterFailure(status);
}
