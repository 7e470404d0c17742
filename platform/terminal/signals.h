// Signals while the program owns a terminal.
//
//   every signal whose default     restore the terminal, then end as the
//   action ends the program:       default action does (so the status a
//   TERM HUP INT QUIT ILL TRAP     shell reports is 128 + the signal, and a
//   ABRT BUS FPE USR1 SEGV USR2    core is made where the default makes
//   ALRM STKFLT XCPU XFSZ VTALRM   one); one found ignored at start stays
//   PROF IO PWR SYS, the real-     ignored
//   time signals
//   SIGPIPE                        ignored (a closed terminal or output
//                                  shows as EPIPE and is reported)
//   SIGTSTP                        restore the terminal and stop; when the
//                                  stop does not happen (an orphaned process
//                                  group) or once continued: raw mode and a
//                                  repaint again
//   SIGCONT                        raw mode again, repaint requested
//   SIGWINCH                       repaint requested
//
// SIGKILL and SIGSTOP cannot be caught: after them the terminal stays as
// the program left it.
//
// Every handler runs with all these signals blocked, so none cuts into
// another. Other threads start with every signal blocked
// (SignalsBlockedForThreads below); one that unblocks a fault it may raise
// itself, or that takes a signal anyway, restores safely too: a restore
// that finds another in progress waits for it to finish.
// A terminating signal's handler also writes the termination notice, when
// one is set, to standard error once the terminal is given back: a failure
// the run would have reported at its end is told all the same.
//
// Handlers do only async-signal-safe work: restoreTerminal() (raw_mode.h),
// writeAll (write_all.h), sigaction, sigprocmask, raise, _exit, and
// requestRepaint() (keyboard.h,
// async-signal-safe on Linux), which wakes the calculator's key wait, so the
// repaint itself runs on the calculator's thread.
#pragma once

#include <signal.h>

#include <cstddef>

// Installs the handlers above. Call once the terminal's modes are saved.
void installSignalHandlers();

// The notice a terminating signal writes (see above): `size` bytes at
// `text`, which must stay as they are while set; nullptr for none.
void setTerminationNotice(const char* text, std::size_t size);

// SIGPIPE ignored (for every mode of the program).
void ignoreBrokenPipe();

// The terminal is being given back for good: from now on SIGCONT and the
// end of a stop do not take raw mode again. Blocks the job-control signals
// in the calling thread as well.
void releaseTerminalSignals();

// Blocks every signal in the calling thread for its lifetime, so the
// threads started meanwhile inherit a mask that blocks them all.
class SignalsBlockedForThreads {
public:
    SignalsBlockedForThreads();
    ~SignalsBlockedForThreads();
    SignalsBlockedForThreads(const SignalsBlockedForThreads&) = delete;
    SignalsBlockedForThreads& operator=(const SignalsBlockedForThreads&) = delete;

private:
    sigset_t old_;
};

// The signals whose default action ends the program, SIGPIPE left out
// (for tests too); `out` needs room for 64. The number of them.
int terminatingSignals(int* out);
