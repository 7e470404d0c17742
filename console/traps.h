// Function-key traps, the break request, and the key interception that runs
// for every key press at the moment a host's wait reads it; all of the
// current console (console_state.h).
#pragma once

#include "console/console.h"
#include "console/keystroke.h"

// Decides a key press: Ctrl+Break sets the break request, a key whose trap
// is armed or held marks it pending; both are consumed. Everything else is
// queued.
void interceptKeyPress(const KeyPress& press);

// Sets the current console's break request (Ctrl+Break); nothing when no
// console is current. Safe from any thread and from a signal handler: one
// atomic load of the current console, one atomic store.
void requestBreak();
bool breakRequested();
bool takeBreakRequest();  // clears the request; true when one was pending
// True when a poll would run a handler now (a pending trap without a
// handler is kept, not run, so it is no reason to wake a key wait).
bool trapReadyToRun();
// After the end of the program every key is an ordinary key again.
void stopIntercepting();

// Removes every handler, clears every mark, eventPending and the break
// request (part of the reset).
void clearTraps();
