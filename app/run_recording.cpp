#include "app/run_recording.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/exit_status.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/renderer.h"
#include "platform/run_record.h"

namespace {

std::string recordPath;
int recordFd = -1;
std::unique_ptr<RunRecord> record;
std::string failureMessage;  // kept for the failure notice
RecordFailureNotice failureNotice = nullptr;

// A closed standard descriptor would be the first one free: the record
// would take it, and the screen or a message meant for it would land in the
// record. /dev/null stands in for each that is closed.
#ifdef _WIN32
bool descriptorClosed(int fd) { return _get_osfhandle(fd) == -1; }
constexpr const char* kNullDevice = "NUL";
#else
bool descriptorClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }
constexpr const char* kNullDevice = "/dev/null";
#endif

void openStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!descriptorClosed(fd)) continue;
        const int null = ::open(kNullDevice, O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

// The file's name as a message shows it: control bytes as octal escapes, so
// a name cannot steer the terminal the message lands on.
std::string printableName(std::string_view name) {
    std::string shown;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            shown += escape;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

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
    openStandardDescriptors();
    recordFd = RunRecord::open(path);
    if (recordFd < 0) {
        reportCannotOpen(std::strerror(errno));
        return false;
    }
    return true;
}

void startRecording() {
    if (recordFd < 0) return;
    record = std::make_unique<RunRecord>(recordFd, localeIsUtf8());
    record->whenAWriteFails([](int error) {
        failureMessage = cannotWriteMessage(recordName(), error);
        if (failureNotice) failureNotice(&failureMessage);
    });
    recordQuestionsInto(record.get());
}

void recordProgramEnd(int status) {
    if (!record) return;
    recordQuestionsInto(nullptr);
    record->programEnded(status, inputEnded(), theScreen);
}

void setRecordFailureNotice(RecordFailureNotice notice) { failureNotice = notice; }

int finishRecording(int status) {
    if (!record || !record->failed()) return status;
    if (failureNotice) failureNotice(nullptr);  // told here, once
    reportCannotWrite(recordName(), record->error());
    return statusAfterFailure(status);
}
