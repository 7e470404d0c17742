// The program's entry point on Windows: the command line, then the console
// host, or the headless one when standard input is not a console; the runner
// (program_run.h) does the rest, and the status of the end is the exit
// status. The terminal build's entry point is main.cpp; the two differ only
// in the host they choose.
#include "app/program_run.h"
#include "platform/windows/console_host.h"

int main(int argc, char** argv) {
    setUpProgramHandlers();
    useBinaryStandardStreams();
    CommandLine line;
    if (const auto status = answerCommandLine(argc, argv, line)) return *status;
    if (!standardInputIsConsole()) return runAsAsked(line, 0);
    ConsoleHost console;
    return runAsAsked(line, console);
}
