// The program's entry point on Windows: the command line, then the console
// host, or the headless one when standard input is not a console; the runner
// (program_run.h) does the rest, and the status of the end is the exit
// status. The terminal build's entry point is main.cpp; the two differ only
// in the host they choose.
#include "app/exit_status.h"
#include "app/program_run.h"
#include "app/run_files.h"
#include "platform/windows/console_host.h"

int main(int argc, char** argv) {
    useBinaryStandardStreams();
    CommandLine line;
    if (const auto status = answerCommandLine(argc, argv, line)) return *status;
    const bool interactive = standardInputIsConsole();
    if (!openRunFiles(line, interactive)) return kBadArguments;
    startRunFiles();
    if (!interactive) return finishRunFiles(runHeadless(0));
    ConsoleHost console;
    return finishRunFiles(runOnHost(console));
}
