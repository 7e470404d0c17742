#include "app/program_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "calc/run_observer.h"
#include "calc/run_state.h"
#include "console/console.h"
#include "console/console_state.h"
#include "console/host.h"
#include "console/screen.h"
#include "files/exit_status.h"
#include "files/file_size_limit.h"
#include "files/run_files.h"
#include "platform/headless/headless.h"
#include "platform/renderer.h"
#include "platform/write_all.h"

namespace {

constexpr int kStandardOutput = 1, kStandardError = 2;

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
    if (Console* c = currentConsole.load(); c && c->host) c->host->giveBack();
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
        return end.status;
    }
}

// The final screen as the headless mode writes it, to standard output; the
// status after it.
int writeFinalScreen(const Screen& screen, int status) {
    if (writeScreenText(screen, kStandardOutput, localeIsUtf8())) return status;
    reportCannotWrite("the final screen to standard output", errno);
    return statusAfterFailure(status);
}

// One run of the program on `host`, from a fresh console and a fresh run:
// sets the host up, runs the program, gives the host back. The status, and
// the screen as the run left it in `last`.
//
// What listens to the run is wired here, and only here: the record and the
// answers files (`files`) are the observers of the console and the run, and
// the host holds the files' messages for an end by a signal.
int runOnHost(Host& host, FrictionLaw law, RunFiles& files, Screen& last) {
    RunListeners listeners{&files.recording(), &files.answers(), &files.reports()};
    Run run(&listeners, law);
    Console console(&host, nullptr, &listeners, resetRunState);
    const CurrentRun currentRun(run);
    const CurrentConsole current(console);
    setUp(host);
    console.display = &host.display();
    files.notices().holdWith([&host](const std::string* messages) {  // told even if a signal ends the run
        host.setNoticeAtForcedEnd(messages ? messages->data() : nullptr, messages ? messages->size() : 0);
    });

    int status = runProgram();

    host.giveBack();
    last = console.screen;
    if (host.keepsFinalScreen()) status = writeFinalScreen(last, status);
    // From here on the messages are told by RunFiles::finish alone.
    files.notices().holdWith(nullptr);
    host.setNoticeAtForcedEnd(nullptr, 0);
    return status;
}

// The headless run: keystrokes from `inFd`, the final screen on standard
// output; a failed read or write is reported and gives status 3 unless the
// end's own status applies.
int runHeadless(int inFd, FrictionLaw law, RunFiles& files) {
    std::unique_ptr<HeadlessHost> host;
    try {
        host = std::make_unique<HeadlessHost>(inFd);
    } catch (const std::bad_alloc&) {
        failStartup("Program too big");
    }
    Screen last;
    int status = runOnHost(*host, law, files, last);
    if (const int error = host->inputError()) {
        reportCannotRead("standard input", error);
        status = statusAfterFailure(status);
    }
    return writeFinalScreen(last, status);
}

// The files the command line names, made and opened for this run alone.
int runWithFiles(const CommandLine& line, bool interactive, const std::function<int(RunFiles&)>& run,
                 RunReports::Watcher reportChanged = nullptr) {
    RunFiles files(std::move(reportChanged));
    if (!files.open({line.recordPath, line.answersPath, line.saveAnswersPath, line.reportPaths}, interactive))
        return kBadArguments;
    files.start(line.friction);
    return files.finish(run(files));
}

}  // namespace

void setUpProgramHandlers() { std::set_terminate(dieOfUncaughtException); }

int runAsAsked(const CommandLine& line, Host& host, RunReports::Watcher reportChanged) {
    return runWithFiles(
        line, true,
        [&](RunFiles& files) {
            Screen last;
            return runOnHost(host, line.friction, files, last);
        },
        std::move(reportChanged));
}

int runAsAsked(const CommandLine& line, int inFd) {
    return runWithFiles(line, false, [&](RunFiles& files) { return runHeadless(inFd, line.friction, files); });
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
