#include "platform/windows/console_run.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <system_error>

#include "console/display.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/renderer.h"
#include "platform/windows/console_control.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_reader.h"
#include "platform/windows/console_state.h"

namespace {

[[noreturn]] void noDos() { failWindowsStartup("No DOS 2.0+"); }
[[noreturn]] void tooBig() { failWindowsStartup("Program too big"); }

// The screen drawn on: standard output when it is the console, else the
// console's own screen buffer (CONOUT$).
HANDLE openConsoleOutput() {
    if (standardOutputIsConsole()) return GetStdHandle(STD_OUTPUT_HANDLE);
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// Wine's console takes virtual-terminal processing but garbles larger
// frames when it mirrors them onto its Unix terminal (rows broken at random
// points); its cell writes come out right, so under Wine the cells are
// written.
bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Everything the console run needs, set up in order: nothing is changed on
// the console before its state is saved, and the handlers that give it back
// are in place before its modes change.
struct ConsoleSetup {
    ConsoleHandles handles;
    ConsoleReader reader;
    int outFd = -1;  // the CRT descriptor of the output, for the terminal renderer
    std::unique_ptr<Display> display;
    std::unique_ptr<WindowWatch> watch;
};

void setUpConsole(ConsoleSetup& s) {
    s.handles.input = GetStdHandle(STD_INPUT_HANDLE);
    s.handles.output = openConsoleOutput();
    if (s.handles.output == INVALID_HANDLE_VALUE) noDos();
    if (!saveConsoleState(s.handles)) noDos();

    ConsoleWindow window;
    if (consoleWindow(s.handles.output, window) && (window.rows < kScreenRows || window.cols < kScreenCols)) {
        std::fprintf(stderr, "pipehead: the terminal is %dx%d; it needs at least %dx%d\n", window.cols, window.rows,
                     kScreenCols, kScreenRows);
        std::exit(1);
    }

    if (!s.reader.openStopEvent()) tooBig();
    setConsoleEndScreen(&theScreen);
    if (!installConsoleControl()) noDos();
    if (!enterProgramInputMode()) noDos();

    if (!underWine() && enterVirtualTerminalOutput()) {
        s.outFd = _open_osfhandle(reinterpret_cast<intptr_t>(s.handles.output), _O_BINARY | _O_WRONLY);
        if (s.outFd < 0) tooBig();
        s.display = std::make_unique<TerminalRenderer>(s.outFd, theScreen, terminalRendererOptions());
    } else {
        s.display = std::make_unique<CellDisplay>(s.handles.output, theScreen, colourWanted());
    }
    s.watch = std::make_unique<WindowWatch>(s.handles.output, *s.display);
    setDisplay(s.watch.get());
    setRepaintHandler(repaintScreen);
    s.reader.start(s.handles.input);
}

}  // namespace

bool standardInputIsConsole() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool standardOutputIsConsole() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void useBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

void failWindowsStartup(std::string_view message) {
    restoreConsole();
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
    std::_Exit(1);
}

int runOnConsole(int (*program)()) {
    ConsoleSetup s;
    try {
        setUpConsole(s);
    } catch (const std::system_error&) {  // no thread
        tooBig();
    } catch (const std::bad_alloc&) {
        tooBig();
    }

    const int status = program();

    s.reader.stop();
    setDisplay(nullptr);
    setRepaintHandler(nullptr);
    removeConsoleControl();
    restoreConsole();
    return status;
}
