/*
 * Carries console control events from the handler's thread to the waiting thread through file-wide
 * events and an atomic flag. On a close the handler sets the flag, wakes the waiting thread and
 * blocks on closeDone, while that thread sees consoleClosing() and calls endClosedConsole() to
 * restore the console and exit. openConsoleWake() goes before installConsoleControl(), so the
 * handler finds both events made.
 */
#include "platform/windows/console_control.h"

#include <atomic>

#include "console/traps.h"
#include "platform/windows/console_state.h"

namespace {

void exitProcess(int status) { ExitProcess(static_cast<UINT>(status)); }

ConsoleControlActions actions{restoreConsole, exitProcess};
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
HANDLE wakeEvent = nullptr;
HANDLE closeDone = nullptr;  // set once the wait has ended a closed console
std::atomic<bool> closing{false};

}  // namespace

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info) {
    actions.restore();
    return previousFilter ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void setConsoleControlActions(ConsoleControlActions a) { actions = a; }

bool openConsoleWake() {
    if (!wakeEvent) wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Manual-reset, unlike the wake event: once set it stays set, so later waits on it return at
    // once.
    if (!closeDone) closeDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return wakeEvent && closeDone;
}

HANDLE consoleWakeEvent() { return wakeEvent; }

BOOL WINAPI onConsoleControl(DWORD type) {
    switch (type) {
        case CTRL_BREAK_EVENT:
            requestBreak();
            if (wakeEvent) SetEvent(wakeEvent);
            return TRUE;
        case CTRL_C_EVENT: return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Set before the wake event, so that the woken thread already finds consoleClosing()
            // true.
            closing = true;
            if (wakeEvent && closeDone) {
                SetEvent(wakeEvent);
                if (WaitForSingleObject(closeDone, kCloseWaitMs) == WAIT_OBJECT_0) return TRUE;
            }
            // The program did not get to it in time (or cannot be woken).
            actions.restore();
            actions.exit(kConsoleClosedStatus);
            return TRUE;
        default: return FALSE;
    }
}

bool consoleClosing() { return closing; }

void endClosedConsole() {
    actions.restore();
    actions.exit(kConsoleClosedStatus);
    // Reached only where the exit returns (tests).
    closing = false;
    // Lets a handler blocked in onConsoleControl return without restoring the console a second
    // time.
    SetEvent(closeDone);
}

bool installConsoleControl() {
    previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
    return SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void removeConsoleControl() {
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    SetUnhandledExceptionFilter(previousFilter);
}
