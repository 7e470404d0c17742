// The program's entry point: the command line, then the terminal or the
// headless platform, the console's start-up and the calculator; at the end
// the terminal is given back (or the final screen printed) and the status
// of the end is the exit status.
//
// Start-up failures keep the console's historic texts, on standard output
// without a line end, status 1:
//   "No DOS 2.0+"      the terminal cannot be driven: TERM is "dumb", there
//                      is no terminal to draw on (standard output is not one
//                      and /dev/tty cannot be opened), or the terminal's modes
//                      cannot be read or set (tcgetattr/tcsetattr fail)
//   "Program too big"  the resources the program needs at start cannot be
//                      had: no thread for the keyboard reader, no memory
//                      (std::bad_alloc)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/program_run.h"
#include "app/run_files.h"
#include "console/console.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/headless/headless.h"
#include "platform/keyboard_reader.h"
#include "platform/terminal/raw_mode.h"
#include "platform/renderer.h"
#include "platform/terminal/signals.h"
#include "platform/write_all.h"

namespace {

void writeText(int fd, std::string_view text) { writeAll(fd, text.data(), text.size()); }

[[noreturn]] void failStartup(std::string_view message) {
    restoreTerminal();
    writeText(STDOUT_FILENO, message);
    std::_Exit(kStartupFailed);
}

[[noreturn]] void noDos() { failStartup("No DOS 2.0+"); }
[[noreturn]] void tooBig() { failStartup("Program too big"); }

// An exception nobody caught: the terminal back as found first.
[[noreturn]] void onTerminate() {
    restoreTerminal();
    dieOfUncaughtException();
}

// The display's fd: standard output when it is the terminal, else the
// controlling terminal itself.
int openDisplay() {
    if (::isatty(STDOUT_FILENO)) return STDOUT_FILENO;
    return ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// Everything the terminal run needs, set up in order: nothing is changed on
// the terminal before its modes are saved, and the handlers that give it
// back are in place before raw mode.
struct TerminalSetup {
    int outFd = -1;
    KeyboardReader reader;
    std::unique_ptr<TerminalRenderer> renderer;
};

void setUpTerminal(TerminalSetup& t) {
    const char* term = std::getenv("TERM");
    if (term && std::strcmp(term, "dumb") == 0) noDos();
    t.outFd = openDisplay();
    if (t.outFd < 0) noDos();
    if (!saveTerminalModes(STDIN_FILENO)) noDos();

    int rows, cols;
    if (terminalSize(t.outFd, rows, cols) && (rows < kScreenRows || cols < kScreenCols)) {
        std::fprintf(stderr, "pipehead: the terminal is %dx%d; it needs at least %dx%d\n", cols, rows, kScreenCols,
                     kScreenRows);
        std::exit(kStartupFailed);
    }

    setTerminalResetOutput(t.outFd);
    setTerminalEndScreen(&theScreen);
    installSignalHandlers();
    setEndNoticeHolder([](const std::string* messages) {  // a signal still tells them
        setTerminationNotice(messages ? messages->data() : nullptr, messages ? messages->size() : 0);
    });
    if (!enterRawMode()) noDos();

    // Threads started from here on leave every signal to this one.
    SignalsBlockedForThreads blocked;
    t.renderer = std::make_unique<TerminalRenderer>(t.outFd, theScreen, terminalRendererOptions());
    setDisplay(t.renderer.get());
    setRepaintHandler(repaintScreen);
    t.reader.start(STDIN_FILENO);
}

// Standard output that is not the terminal (pipehead > result.txt) gets the
// final screen as a headless run writes it, so a run can be kept.
int keepFinalScreen(int status) {
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) return status;  // closed: nobody to keep it for
    return writeFinalScreen(status);
}

int runOnTerminal() {
    TerminalSetup t;
    try {
        setUpTerminal(t);
    } catch (const std::system_error&) {  // no thread
        tooBig();
    } catch (const std::bad_alloc&) {
        tooBig();
    }

    const int status = runProgram();

    t.reader.stop();
    setDisplay(nullptr);
    setRepaintHandler(nullptr);
    releaseTerminalSignals();
    restoreTerminal();
    if (t.outFd != STDOUT_FILENO) return keepFinalScreen(status);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that has gone shows as a failed write (EPIPE), which is
    // reported, never as a silent death.
    ignoreBrokenPipe();
    CommandLine line;
    if (const auto status = answerCommandLine(argc, argv, line)) return *status;

    const bool interactive = ::isatty(STDIN_FILENO);
    if (!openRunFiles(line, interactive)) return kBadArguments;
    std::set_terminate(onTerminate);
    std::setlocale(LC_CTYPE, "");
    startRunFiles();
    return finishRunFiles(interactive ? runOnTerminal() : runHeadless(STDIN_FILENO, tooBig));
}
