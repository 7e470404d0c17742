#include "app/program_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <new>

#include "calc/friction_law.h"
#include "calc/run_state.h"
#include "console/console.h"
#include "console/display.h"
#include "console/host.h"
#include "console/input_wait.h"
#include "console/screen.h"
#include "files/exit_status.h"
#include "files/file_size_limit.h"
#include "files/run_files.h"
#include "platform/headless/headless.h"
#include "platform/renderer.h"
#include "platform/write_all.h"

namespace {

constexpr int kStandardOutput = 1, kStandardError = 2;

Host* runningHost = nullptr;  // given back by an exception nobody caught

void writeText(int fd, std::string_view text) { writeAll(fd, text.data(), text.size()); }

// A text the user asked for to standard output; the status.
int writeAsked(std::string_view text, std::string_view what) {
    if (writeAll(kStandardOutput, text.data(), text.size())) return kStatusDone;
    reportCannotWrite(what, errno);
    return kInputOutputFailed;
}

// An exception nobody caught: the screen back as found, a word on standard
// error, then the usual abort.
[[noreturn]] void dieOfUncaughtException() {
    if (runningHost) runningHost->giveBack();
    std::string_view what = "unknown exception";
    try {
        if (auto e = std::current_exception()) std::rethrow_exception(e);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {}
    writeText(kStandardError, "pipehead: internal error: ");
    writeText(kStandardError, what);
    writeText(kStandardError, "\n");
    std::abort();
}

void check(Host& host, Host::SetUp result) {
    if (result == Host::SetUp::kDone) return;
    host.giveBack();
    if (result == Host::SetUp::kToldWhy) std::exit(kStartupFailed);
    failStartup(result == Host::SetUp::kCannotDrive ? "No DOS 2.0+" : "Program too big");
}

// The order every host is set up in: its state saved before anything is
// changed, the screen's size checked before it is touched, the handlers that
// give it back in place before it is taken over.
void setUp(Host& host) {
    try {
        check(host, host.open());
        int rows, cols;
        if (host.size(rows, cols) && (rows < kScreenRows || cols < kScreenCols)) {
            host.giveBack();
            std::fprintf(stderr, "pipehead: the terminal is %dx%d; it needs at least %dx%d\n", cols, rows, kScreenCols,
                         kScreenRows);
            std::exit(kStartupFailed);
        }
        check(host, host.guard());
        check(host, host.enter());
    } catch (const std::bad_alloc&) {
        check(host, Host::SetUp::kNoResources);
    }
}

// Runs the console and the calculator until the program ends; its status.
int runProgram() {
    letWritesPastTheFileSizeLimitFail();
    try {
        initConsole();
        runCalculator();
    } catch (const ProgramEnd& end) {
        runFilesAtProgramEnd(end.status);
        return end.status;
    }
}

// The final screen as the headless mode writes it, to standard output; the
// status after it.
int writeFinalScreen(int status) {
    if (writeScreenText(theScreen, kStandardOutput, localeIsUtf8())) return status;
    reportCannotWrite("the final screen to standard output", errno);
    return statusAfterFailure(status);
}

}  // namespace

void setUpProgramHandlers() { std::set_terminate(dieOfUncaughtException); }

int runOnHost(Host& host) {
    runningHost = &host;
    setUp(host);
    setEndNoticeHolder([](const std::string* messages) {  // told even if a signal ends the run
        runningHost->setNoticeAtForcedEnd(messages ? messages->data() : nullptr, messages ? messages->size() : 0);
    });
    setHost(&host);
    setDisplay(&host.display());

    const int status = runProgram();

    setDisplay(nullptr);
    setHost(nullptr);
    host.giveBack();
    const int finalStatus = host.keepsFinalScreen() ? writeFinalScreen(status) : status;
    // From here on the messages are told by finishRunFiles alone.
    setEndNoticeHolder(nullptr);
    host.setNoticeAtForcedEnd(nullptr, 0);
    runningHost = nullptr;
    return finalStatus;
}

int runHeadless(int inFd) {
    std::unique_ptr<HeadlessHost> host;
    try {
        host = std::make_unique<HeadlessHost>(inFd);
    } catch (const std::bad_alloc&) {
        failStartup("Program too big");
    }
    int status = runOnHost(*host);
    if (const int error = host->inputError()) {
        reportCannotRead("standard input", error);
        status = statusAfterFailure(status);
    }
    return writeFinalScreen(status);
}

namespace {

int runWithFiles(const CommandLine& line, bool interactive, const std::function<int()>& run) {
    setFrictionLaw(line.friction);
    if (!openRunFiles(line, interactive)) return kBadArguments;
    startRunFiles();
    return finishRunFiles(run());
}

}  // namespace

int runAsAsked(const CommandLine& line, Host& host) {
    return runWithFiles(line, true, [&] { return runOnHost(host); });
}

int runAsAsked(const CommandLine& line, int inFd) {
    return runWithFiles(line, false, [&] { return runHeadless(inFd); });
}

void failStartup(std::string_view message) {
    writeText(kStandardOutput, message);
    std::_Exit(kStartupFailed);
}

std::optional<int> answerCommandLine(int argc, char** argv, CommandLine& line) {
    if (!parseCommandLine(argc, argv, line)) return kBadArguments;
    switch (line.action) {
        case CommandLine::Action::kHelp: return writeAsked(helpText(), "the help text to standard output");
        case CommandLine::Action::kVersion: return writeAsked(versionText(), "the version text to standard output");
        case CommandLine::Action::kRun: break;
    }
    return std::nullopt;
}
