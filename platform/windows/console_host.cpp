#include "platform/windows/console_host.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>

#include "console/console_state.h"
#include "console/input_wait.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/traps.h"
#include "platform/renderer.h"
#include "platform/windows/console_control.h"
#include "platform/windows/key_translate.h"

namespace {

// At most this many input events a read.
constexpr DWORD kReadEvents = 64;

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

Host::SetUp ConsoleHost::open() {
    drawsOnStandardOutput_ = standardOutputIsConsole();
    handles_.input = GetStdHandle(STD_INPUT_HANDLE);
    handles_.output = openConsoleOutput();
    if (handles_.output == INVALID_HANDLE_VALUE) return SetUp::kCannotDrive;
    if (!saveConsoleState(handles_)) return SetUp::kCannotDrive;
    return SetUp::kDone;
}

bool ConsoleHost::size(int& rows, int& cols) {
    ConsoleWindow window;
    if (!consoleWindow(handles_.output, window)) return false;
    rows = window.rows;
    cols = window.cols;
    return true;
}

Host::SetUp ConsoleHost::guard() {
    if (!openConsoleWake()) return SetUp::kNoResources;
    setConsoleEndScreen(&theScreen());
    return installConsoleControl() ? SetUp::kDone : SetUp::kCannotDrive;
}

Host::SetUp ConsoleHost::enter() {
    if (!enterProgramInputMode()) return SetUp::kCannotDrive;
    if (!underWine() && enterVirtualTerminalOutput()) {
        const int outFd = _open_osfhandle(reinterpret_cast<intptr_t>(handles_.output), _O_BINARY | _O_WRONLY);
        if (outFd < 0) return SetUp::kNoResources;
        display_ = std::make_unique<TerminalRenderer>(outFd, theScreen(), terminalRendererOptions());
    } else {
        display_ = std::make_unique<CellDisplay>(handles_.output, theScreen(), colourWanted());
    }
    watch_ = std::make_unique<WindowWatch>(handles_.output, *display_);
    return SetUp::kDone;
}

void ConsoleHost::giveBack() {
    removeConsoleControl();
    restoreConsole();
    setConsoleEndScreen(nullptr);  // the run's screen goes with its console
}

// Standard output that is not the console (pipehead > result.txt) gets the
// final screen, unless it is closed: nobody to keep it for.
bool ConsoleHost::keepsFinalScreen() { return !drawsOnStandardOutput_ && _get_osfhandle(1) != -1; }

void ConsoleHost::waitForInput() { waitUpTo(INFINITE); }
void ConsoleHost::lookForTypedKeys() { waitUpTo(0); }

void ConsoleHost::waitUpTo(DWORD timeoutMs) {
    HANDLE waits[2];
    DWORD count = 0;
    if (const HANDLE wake = consoleWakeEvent()) waits[count++] = wake;
    const bool reading = !inputOver_ && keyQueueRoom() > 0 && handles_.input != INVALID_HANDLE_VALUE;
    const DWORD input = count;
    if (reading) waits[count++] = handles_.input;
    if (count == 0) return;
    const DWORD which = WaitForMultipleObjects(count, waits, FALSE, timeoutMs);
    if (consoleClosing()) endClosedConsole();
    if (!reading || which == WAIT_TIMEOUT) return;
    if (which == WAIT_OBJECT_0 + input) {
        INPUT_RECORD records[kReadEvents];
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(kReadEvents, keyQueueRoom()));
        if (ReadConsoleInputW(handles_.input, records, want, &n)) {
            for (DWORD i = 0; i < n; ++i) dispatch(records[i]);
            return;
        }
    } else if (which != WAIT_FAILED) {
        return;  // the wake event: a break or a close, looked at by the console
    }
    // The console cannot be read (or waited on) any more.
    inputOver_ = true;
    signalInputEnded();
}

void ConsoleHost::dispatch(const INPUT_RECORD& record) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        requestRepaint();
        return;
    }
    if (record.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    ConsoleKeyEvent event;
    event.keyDown = k.bKeyDown != FALSE;
    event.repeatCount = k.wRepeatCount;
    event.virtualKey = k.wVirtualKeyCode;
    event.scanCode = k.wVirtualScanCode;
    event.character = static_cast<char16_t>(k.uChar.UnicodeChar);
    event.controlState = k.dwControlKeyState;
    for (const KeyPress& press : translateKeyEvent(event)) interceptKeyPress(press);
}
