// What both entry points do alike once their platform is set up.
#include "app/program_run.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <new>

#include "app/exit_status.h"
#include "app/run_recording.h"
#include "calc/run_state.h"
#include "console/console.h"
#include "console/display.h"
#include "console/screen.h"
#include "platform/file_size_limit.h"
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

}  // namespace

int runProgram() {
    letWritesPastTheFileSizeLimitFail();
    try {
        initConsole();
        runCalculator();
    } catch (const ProgramEnd& end) {
        recordProgramEnd(end.status);
        return end.status;
    }
}

int runHeadless(int inFd, void (*noMemory)()) {
    HeadlessDisplay display;
    try {
        startHeadlessInput(inFd);
    } catch (const std::bad_alloc&) {
        noMemory();
    }
    setDisplay(&display);
    int status = runProgram();
    setDisplay(nullptr);
    if (const int error = headlessInputError()) {
        reportCannotRead("standard input", error);
        status = statusAfterFailure(status);
    }
    return writeFinalScreen(status);
}

int writeFinalScreen(int status) {
    if (writeScreenText(theScreen, kStandardOutput, localeIsUtf8())) return status;
    reportCannotWrite("the final screen to standard output", errno);
    return statusAfterFailure(status);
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

[[noreturn]] void dieOfUncaughtException() {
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
