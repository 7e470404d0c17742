// The program's entry point on a POSIX system: the command line, then the
// terminal host, or the headless one when standard input is not a terminal;
// the runner (program_run.h) does the rest, and the status of the end is the
// exit status.
#include <unistd.h>

#include <clocale>

#include "app/program_run.h"
#include "files/file_size_limit.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_host.h"

int main(int argc, char** argv) {
    setUpProgramHandlers();
    // Before the first write (the help text, an argument's error, the first
    // saved answer may go to a file): one past the file-size limit fails and
    // is reported ("File too large"), it does not end the program.
    letWritesPastTheFileSizeLimitFail();
    // A reader that has gone shows as a failed write (EPIPE), which is
    // reported, never as a silent death.
    ignoreBrokenPipe();
    CommandLine line;
    if (const auto status = answerCommandLine(argc, argv, line)) return *status;

    std::setlocale(LC_CTYPE, "");
    if (!::isatty(STDIN_FILENO)) return runAsAsked(line, STDIN_FILENO);
    TerminalHost terminal;
    return runAsAsked(line, terminal);
}
