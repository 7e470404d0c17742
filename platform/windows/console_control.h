// Control events of the Windows console and the last-resort guard.
//
//   CTRL_BREAK_EVENT   Ctrl+Break: the break request, as the key press of
//                      Ctrl+Break through the key interception
//   CTRL_C_EVENT       taken and ignored (with processed input off Ctrl+C is a
//                      key; an event can still be sent from outside)
//   CTRL_CLOSE_EVENT,  the console is going away: the console given back,
//   LOGOFF, SHUTDOWN   then the end with status 129, as a hangup on a terminal
//
// An unhandled exception (a fault) gives the console back and then lets
// Windows end the process as it would.
#pragma once

#include <windows.h>

inline constexpr int kConsoleClosedStatus = 129;

// What the handler does to end the process and to give the console back
// (ExitProcess and restoreConsole; tests put their own).
struct ConsoleControlActions {
    void (*restore)();
    void (*exit)(int status);
};
void setConsoleControlActions(ConsoleControlActions actions);

// The handler itself and the exception filter (registered by
// installConsoleControl). The filter gives the console back and passes the
// exception on to the filter found before it, or to Windows.
BOOL WINAPI onConsoleControl(DWORD type);
LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info);

// Registers the handler and the unhandled-exception filter. False when the
// handler cannot be registered.
bool installConsoleControl();
// Takes them away again.
void removeConsoleControl();
