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
#include "app/program_run.h"
#include "app/run_files.h"
#include "console/console.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/headless/headless.h"
#include "platform/renderer.h"
#include "platform/windows/console_run.h"
#include "platform/windows/console_state.h"
#include "platform/write_all.h"

namespace {

constexpr int kStdout = 1;

[[noreturn]] void noMemory() { failWindowsStartup("Program too big"); }

// An exception nobody caught: the console back as found first.
[[noreturn]] void onTerminate() {
    restoreConsole();
    dieOfUncaughtException();
}

// Standard output that is not the console (pipehead > result.txt) gets the
// final screen as a headless run writes it, so a run can be kept.
int keepFinalScreen(int status) {
    if (_get_osfhandle(kStdout) == -1) return status;  // closed: nobody to keep it for
    return writeFinalScreen(status);
}

int runInteractive() {
    const bool drawnOnStandardOutput = standardOutputIsConsole();
    const int status = runOnConsole(runProgram);
    return drawnOnStandardOutput ? status : keepFinalScreen(status);
}

}  // namespace

int main(int argc, char** argv) {
    useBinaryStandardStreams();
    CommandLine line;
    if (const auto status = answerCommandLine(argc, argv, line)) return *status;
    const bool interactive = standardInputIsConsole();
    if (!openRunFiles(line, interactive)) return kBadArguments;
    std::set_terminate(onTerminate);
    startRunFiles();
    return finishRunFiles(interactive ? runInteractive() : runHeadless(0, noMemory));
}
