// Control events of the Windows console and the last-resort guard.
//
// Windows runs the control handler on a thread of its own, so it only notes
// the event and sets the wake event that the console host's wait includes:
//
//   CTRL_BREAK_EVENT   Ctrl+Break: the break request
//   CTRL_C_EVENT       taken and ignored (with processed input off Ctrl+C is a
//                      key; an event can still be sent from outside)
//   CTRL_CLOSE_EVENT,  the console is going away: noted; the wait gives the
//   LOGOFF, SHUTDOWN   console back and ends the program with status 129, as
//                      a hangup on a terminal. Windows ends the process once
//                      the handler returns, so the handler waits for that
//                      end (kCloseWaitMs at most; then it gives the console
//                      back and ends the process itself).
//
// An unhandled exception (a fault) gives the console back and then lets
// Windows end the process as it would.
#pragma once

#include <windows.h>

inline constexpr int kConsoleClosedStatus = 129;
// Well under the 5 s Windows gives a handler of a close.
inline constexpr DWORD kCloseWaitMs = 3000;

// What gives the console back and ends the process (restoreConsole and
// ExitProcess; tests put their own).
struct ConsoleControlActions {
    void (*restore)();
    void (*exit)(int status);
};
void setConsoleControlActions(ConsoleControlActions actions);

// The wake event (auto-reset), made once. False when it cannot be had.
bool openConsoleWake();
// nullptr before openConsoleWake.
HANDLE consoleWakeEvent();

// The handler itself and the exception filter (registered by
// installConsoleControl). The filter gives the console back and passes the
// exception on to the filter found before it, or to Windows.
BOOL WINAPI onConsoleControl(DWORD type);
LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info);

// A close has been noted.
bool consoleClosing();
// The wait's part of a close: the console given back, then the end with
// status 129 (and the handler's wait ended, for actions that return).
void endClosedConsole();

// Registers the handler and the unhandled-exception filter. False when the
// handler cannot be registered.
bool installConsoleControl();
// Takes them away again.
void removeConsoleControl();
