/*
 * Keeps one run's record in three shared variables: its path, its descriptor and the RunRecord
 * that writes to it. The calls go in order: openRecording, startRecording, recordProgramEnd,
 * finishRecording. While the descriptor is negative startRecording makes no record, and the two
 * calls after it then leave everything, the status included, as it was.
 */
#include "app/run_recording.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/exit_status.h"
#include "app/run_files.h"
#include "console/input_wait.h"
#include "console/screen.h"
#include "platform/renderer.h"
#include "platform/snapshot_file.h"

namespace {

std::string recordPath;
int recordFd = -1;
std::unique_ptr<RunRecord> record;

void reportCannotOpen(std::string_view reason) {
    std::fprintf(stderr, "pipehead: cannot open the record '%s': %.*s\n", printableName(recordPath).c_str(),
                 static_cast<int>(reason.size()), reason.data());
}

// The record as a message names it.
std::string recordName() {
    return recordPath == "-" ? "the record to standard output" : "the record '" + printableName(recordPath) + "'";
}

}  // namespace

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
    recordFd = RunRecord::open(path);
    if (recordFd < 0) {
        // errno is read first, before another call can change it.
        reportCannotOpen(errorReason(errno));
        return false;
    }
    return true;
}

void startRecording() {
    if (recordFd < 0) return;
    record = std::make_unique<RunRecord>(recordFd, localeIsUtf8());
    record->whenAWriteFails([](int error) { keepEndNotice(cannotWriteMessage(recordName(), error)); });
    recordQuestionsInto(record.get());
}

void recordProgramEnd(int status) {
    if (!record) return;
    // Questions are detached before the last entry is written; the record itself stays, because
    // finishRecording still asks it whether a write failed.
    recordQuestionsInto(nullptr);
    record->programEnded(status, inputEnded(), theScreen);
}

int finishRecording(int status) {
    if (!record || !record->failed()) return status;
    reportCannotWrite(recordName(), record->error());
    return statusAfterFailure(status);
}
