#include "platform/windows/console_control.h"

#include "console/keystroke.h"
#include "console/traps.h"
#include "platform/windows/console_state.h"

namespace {

void exitProcess(int status) { ExitProcess(static_cast<UINT>(status)); }

ConsoleControlActions actions{restoreConsole, exitProcess};
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

}  // namespace

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info) {
    actions.restore();
    return previousFilter ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void setConsoleControlActions(ConsoleControlActions a) { actions = a; }

BOOL WINAPI onConsoleControl(DWORD type) {
    switch (type) {
        case CTRL_BREAK_EVENT: interceptKeyPress(KeyPress{Keystroke{0, 0}, scan::kBreak, kModCtrl}); return TRUE;
        case CTRL_C_EVENT: return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            actions.restore();
            actions.exit(kConsoleClosedStatus);
            return TRUE;
        default: return FALSE;
    }
}

bool installConsoleControl() {
    previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
    return SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void removeConsoleControl() {
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    SetUnhandledExceptionFilter(previousFilter);
}
