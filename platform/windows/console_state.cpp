#include "platform/windows/console_state.h"

#include <io.h>

#include <atomic>

#include "console/screen.h"
#include "platform/renderer.h"

namespace {

ConsoleHandles handles;
DWORD savedInputMode = 0, savedOutputMode = 0;
CONSOLE_CURSOR_INFO savedCursor{};
UINT savedOutputCodePage = 0;
WORD savedAttributes = 0;  // what text is written in (escape sequences change it)
bool saved = false;
// True while the console is in our modes and owed a restore.
std::atomic<bool> owned{false};
std::atomic<const Screen*> endScreen{nullptr};

// The last row of the grid that holds text; 0 for none.
int lastTextRow(const Screen& screen) {
    for (int r = kScreenRows; r >= 1; --r)
        for (int c = 1; c <= kScreenCols; ++c)
            if (screen.at(r, c).ch != ' ' && screen.at(r, c).ch != 0) return r;
    return 0;
}

void leaveCursorBelowText(const Screen& screen) {
    const int last = lastTextRow(screen);
    ConsoleWindow window;
    if (last == 0 || last < screen.row || !consoleWindow(handles.output, window)) return;
    SetConsoleCursorPosition(handles.output,
                             COORD{static_cast<SHORT>(window.left), static_cast<SHORT>(window.top + last - 1)});
    DWORD written;
    WriteConsoleW(handles.output, L"\r\n", 2, &written, nullptr);
}

}  // namespace

DWORD programInputMode(DWORD found) {
    DWORD mode = found & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                             ENABLE_MOUSE_INPUT | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE |
                                             ENABLE_VIRTUAL_TERMINAL_INPUT);
    // Extended flags so that clearing quick edit takes effect.
    return mode | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
}

bool saveConsoleState(const ConsoleHandles& h) {
    if (!GetConsoleMode(h.input, &savedInputMode)) return false;
    if (!GetConsoleMode(h.output, &savedOutputMode)) return false;
    if (!GetConsoleCursorInfo(h.output, &savedCursor)) return false;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(h.output, &info)) return false;
    savedAttributes = info.wAttributes;
    savedOutputCodePage = GetConsoleOutputCP();
    handles = h;
    saved = true;
    return true;
}

bool enterProgramInputMode() {
    if (!saved) return false;
    owned.store(true);
    return SetConsoleMode(handles.input, programInputMode(savedInputMode));
}

bool enterVirtualTerminalOutput() {
    if (!saved) return false;
    const DWORD vt =
        savedOutputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
    if (!SetConsoleMode(handles.output, vt)) return false;
    if (!SetConsoleOutputCP(CP_UTF8)) {
        SetConsoleMode(handles.output, savedOutputMode);
        return false;
    }
    return true;
}

void setConsoleEndScreen(const Screen* screen) { endScreen.store(screen); }

void restoreConsole() {
    if (!owned.exchange(false)) return;
    SetConsoleMode(handles.input, savedInputMode);
    SetConsoleMode(handles.output, savedOutputMode);
    SetConsoleCursorInfo(handles.output, &savedCursor);
    SetConsoleTextAttribute(handles.output, savedAttributes);
    if (savedOutputCodePage != 0) SetConsoleOutputCP(savedOutputCodePage);
    if (const Screen* screen = endScreen.load()) leaveCursorBelowText(*screen);
}

bool consoleWindow(HANDLE output, ConsoleWindow& window) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) return false;
    window.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    window.cols = info.srWindow.Right - info.srWindow.Left + 1;
    window.top = info.srWindow.Top;
    window.left = info.srWindow.Left;
    return window.rows > 0 && window.cols > 0;
}

// The renderer's host queries in their console forms: output goes out as
// UTF-8 (the code page set with virtual-terminal output; headless text is
// UTF-8 too), and the window size is that of the visible window.
bool localeIsUtf8() { return true; }

bool terminalSize(int fd, int& rows, int& cols) {
    ConsoleWindow w;
    if (!consoleWindow(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), w)) return false;
    rows = w.rows;
    cols = w.cols;
    return true;
}
