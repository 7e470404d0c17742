// The headless program compiled to WebAssembly for node (scripts/build-web
// writes build/web/pipehead-cli.js): keystrokes from standard input, the
// final screen on standard output, the same command line, record and exit
// statuses as a headless run of the terminal build. Node has no terminal to
// draw on here, so every run is the headless one.
#include <clocale>

#include "app/command_line.h"
#include "app/program_run.h"

int main(int argc, char** argv) {
    setUpProgramHandlers();
    CommandLine line;
    if (const auto status = answerCommandLine(argc, argv, line)) return *status;
    std::setlocale(LC_CTYPE, "");
    return runAsAsked(line, 0);
}
