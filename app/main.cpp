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
//                      had: no descriptors for the wake pipe, no thread for
//                      the keyboard reader, no memory (std::bad_alloc)
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>

#include "calc/run_state.h"
#include "console/console.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/headless.h"
#include "platform/keyboard_reader.h"
#include "platform/raw_mode.h"
#include "platform/renderer.h"
#include "platform/signals.h"

namespace {

constexpr int kStartupFailed = 1;
constexpr int kBadArguments = 2;

constexpr std::string_view kHelpText =
    "Usage: pipehead [--help | --version]\n"
    "\n"
    "A full-screen calculator of head loss and pumping power for incompressible\n"
    "flow through pipe sections in series (US customary units). It needs a\n"
    "terminal of at least 80x25.\n"
    "\n"
    "Keys:\n"
    "  Enter             finishes an entry (an empty entry is 0 or an empty answer)\n"
    "  Backspace, Left   erase the last character; Esc erases the whole entry\n"
    "  F10               ends the program once the opening help screen has been\n"
    "                    left, after the entry in progress is finished with Enter\n"
    "                    (Shift, Ctrl or Alt with F10 do the same); gnome-terminal\n"
    "                    may take F10 for its menu bar unless that is turned off\n"
    "  Ctrl+\\            is Ctrl+Break (terminals send none): ends the program at\n"
    "                    once, without a message\n"
    "  Ctrl+C            is an ordinary key (code 3)\n"
    "\n"
    "When standard input is not a terminal, keystrokes are read from it, nothing\n"
    "is drawn, and the final screen is written to standard output as 25 lines.\n"
    "NO_COLOR set to a non-empty value turns the colours off.\n"
    "\n"
    "Exit status: 0 after F10, Ctrl+Break or the end of the input; 5, 6 or 11\n"
    "after a run-time error report; 1 when the program cannot start; 2 for a\n"
    "wrong argument; 128+n when ended by signal n.\n";

void writeText(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

[[noreturn]] void failStartup(std::string_view message) {
    restoreTerminal();
    writeText(STDOUT_FILENO, message);
    std::_Exit(kStartupFailed);
}

[[noreturn]] void noDos() { failStartup("No DOS 2.0+"); }
[[noreturn]] void tooBig() { failStartup("Program too big"); }

// An exception nobody caught: the terminal back as found, a word on
// standard error, then the usual abort.
[[noreturn]] void onTerminate() {
    restoreTerminal();
    std::string_view what = "unknown exception";
    try {
        if (auto e = std::current_exception()) std::rethrow_exception(e);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {}
    writeText(STDERR_FILENO, "pipehead: internal error: ");
    writeText(STDERR_FILENO, what);
    writeText(STDERR_FILENO, "\n");
    std::abort();
}

// Runs the console and the calculator until the program ends; its status.
int runProgram() {
    try {
        initConsole();
        runCalculator();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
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

    if (!t.reader.openWakePipe()) tooBig();
    setTerminalResetOutput(t.outFd);
    installSignalHandlers(t.reader.wakeFd());
    if (!enterRawMode()) noDos();

    t.renderer =
        std::make_unique<TerminalRenderer>(t.outFd, theScreen, RendererOptions{colourWanted(), localeIsUtf8()});
    setDisplay(t.renderer.get());
    setRepaintHandler(repaintScreen);
    t.reader.start(STDIN_FILENO);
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
    return status;
}

int runHeadless() {
    HeadlessDisplay display;
    try {
        startHeadlessInput(STDIN_FILENO);
    } catch (const std::bad_alloc&) {
        tooBig();
    }
    setDisplay(&display);
    const int status = runProgram();
    setDisplay(nullptr);
    writeScreenText(theScreen, STDOUT_FILENO, localeIsUtf8());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view action;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg != "--help" && arg != "--version") {
            std::fprintf(stderr, "pipehead: unknown argument '%s' (try pipehead --help)\n", argv[i]);
            return kBadArguments;
        }
        if (action.empty()) action = arg;
    }
    if (action == "--help") {
        writeText(STDOUT_FILENO, kHelpText);
        return 0;
    }
    if (action == "--version") {
        writeText(STDOUT_FILENO, "pipehead " PIPEHEAD_VERSION "\n");
        return 0;
    }

    std::set_terminate(onTerminate);
    ignoreBrokenPipe();
    std::setlocale(LC_CTYPE, "");
    return ::isatty(STDIN_FILENO) ? runOnTerminal() : runHeadless();
}
