// The program's entry point on Windows: the command line, then the console
// or the headless platform, the console's start-up and the calculator; at
// the end the console is given back (or the final screen printed) and the
// status of the end is the exit status. The terminal build's entry point is
// main.cpp; the two differ only in the platform they set up.
#include <io.h>

#include <cerrno>
#include <exception>
#include <string_view>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/run_recording.h"
#include "calc/run_state.h"
#include "console/console.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/x87_control.h"
#include "platform/headless.h"
#include "platform/renderer.h"
#include "platform/windows/console_run.h"
#include "platform/windows/console_state.h"
#include "platform/write_all.h"

namespace {

constexpr int kStdout = 1, kStderr = 2;

void writeText(int fd, std::string_view text) { writeAll(fd, text.data(), text.size()); }

// An exception nobody caught: the console back as found, a word on
// standard error, then the usual abort.
[[noreturn]] void onTerminate() {
    restoreConsole();
    std::string_view what = "unknown exception";
    try {
        if (auto e = std::current_exception()) std::rethrow_exception(e);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {}
    writeText(kStderr, "pipehead: internal error: ");
    writeText(kStderr, what);
    writeText(kStderr, "\n");
    std::abort();
}

// Runs the console and the calculator until the program ends; its status.
int runProgram() {
    try {
        initConsole();
        runCalculator();
    } catch (const ProgramEnd& end) {
        recordProgramEnd(end.status);
        return end.status;
    }
}

// Standard output that is not the console (pipehead > result.txt) gets the
// final screen as a headless run writes it, so a run can be kept.
int keepFinalScreen(int status) {
    if (_get_osfhandle(kStdout) == -1) return status;  // closed: nobody to keep it for
    if (writeScreenText(theScreen, kStdout, localeIsUtf8())) return status;
    reportCannotWrite("the final screen to standard output", errno);
    return statusAfterFailure(status);
}

int runInteractive() {
    const bool drawnOnStandardOutput = standardOutputIsConsole();
    const int status = runOnConsole(runProgram);
    return drawnOnStandardOutput ? status : keepFinalScreen(status);
}

int runHeadless() {
    HeadlessDisplay display;
    try {
        startHeadlessInput(0);
    } catch (const std::bad_alloc&) {
        failWindowsStartup("Program too big");
    }
    setDisplay(&display);
    int status = runProgram();
    setDisplay(nullptr);
    if (const int error = headlessInputError()) {
        reportCannotRead("standard input", error);
        status = statusAfterFailure(status);
    }
    if (!writeScreenText(theScreen, kStdout, localeIsUtf8())) {
        reportCannotWrite("the final screen to standard output", errno);
        status = statusAfterFailure(status);
    }
    return status;
}

// Writes a text the user asked for to standard output; the status.
int writeAsked(std::string_view text, std::string_view what) {
    if (writeAll(kStdout, text.data(), text.size())) return kStatusDone;
    reportCannotWrite(what, errno);
    return kInputOutputFailed;
}

}  // namespace

int main(int argc, char** argv) {
    useBinaryStandardStreams();
    CommandLine line;
    if (!parseCommandLine(argc, argv, line)) return kBadArguments;
    switch (line.action) {
        case CommandLine::Action::kHelp: return writeAsked(helpText(), "the help text to standard output");
        case CommandLine::Action::kVersion: return writeAsked(versionText(), "the version text to standard output");
        case CommandLine::Action::kRun: break;
    }
    // The digits need the x87 unit at 64-bit precision, which 64-bit Windows
    // may not start it at; the reset sets it again at every calculation.
    if (!setExtendedPrecision()) failWindowsStartup("No DOS 2.0+");
    const bool interactive = standardInputIsConsole();
    if (!line.recordPath.empty() && !openRecording(line.recordPath, interactive)) return kBadArguments;
    std::set_terminate(onTerminate);
    startRecording();
    return finishRecording(interactive ? runInteractive() : runHeadless());
}
