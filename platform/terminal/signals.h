// Signals while the program owns a terminal.
//
//   every signal whose default     restore the terminal, then end as the
//   action ends the program:       default action does (so the status a
//   TERM HUP INT QUIT ILL TRAP     shell reports is 128 + the signal, and a
//   ABRT BUS FPE USR1 SEGV USR2    core is made where the default makes
//   ALRM STKFLT XCPU XFSZ VTALRM   one); one found ignored at start stays
//   PROF IO PWR SYS, the real-     ignored (STKFLT, PWR and the real-time
//   time signals, and 32 and 33    signals where the system has them; 32
//   where kernel_signals.h         and 33 where kernel_signals.h reaches
//   reaches them                   them, kept by the C library elsewhere)
//   SIGPIPE                        ignored (a closed terminal or output
//                                  shows as EPIPE and is reported)
//   SIGTSTP SIGTTIN SIGTTOU        restore the terminal (in the foreground
//                                  only: in the background it is another
//                                  group's) and stop; when the stop does not
//                                  happen (an orphaned process group) or once
//                                  continued: as SIGCONT; SIGTTIN and SIGTTOU
//                                  found ignored at start stay ignored
//   SIGCONT                        in the background: stop again until in
//                                  the foreground (job_control.h); then
//                                  noted: the wait takes raw mode again and
//                                  repaints
//   SIGWINCH                       noted: the wait repaints
//
// SIGKILL and SIGSTOP cannot be caught: after them the terminal stays as
// the program left it.
//
// Every handler runs with all these signals blocked, so none cuts into
// another. A terminating signal's handler also writes the termination
// notice, when one is set, to standard error once the terminal is given
// back: a failure the run would have reported at its end is told all the
// same.
//
// A noted signal sets its flag and writes a byte to the wake pipe, which the
// terminal host's wait polls with the terminal: the work itself runs on the
// calculator's thread, at its wait. Handlers do only async-signal-safe work:
// restoreTerminal() (raw_mode.h), writeAll (write_all.h), the job-control
// calls (job_control.h), write, the signal calls of kernel_signals.h
// (sigaction and sigprocmask, or their system calls), raise and _exit.
#pragma once

#include <signal.h>

#include <cstddef>

// Installs the handlers above for the terminal on `ttyFd` (call once the
// terminal's modes are saved) and makes the wake pipe; the descriptor the
// wait polls for reading, or -1 when no pipe can be had (nothing is
// installed then).
int installSignalHandlers(int ttyFd);

// What the noted signals asked for since the last call; drains the wake pipe.
struct SignalNotices {
    bool continued = false;  // SIGCONT, or the end of a stop
    bool resized = false;    // SIGWINCH
};
SignalNotices takeSignalNotices();

// The notice a terminating signal writes (see above): `size` bytes at
// `text`, which must stay as they are while set; nullptr for none.
void setTerminationNotice(const char* text, std::size_t size);

// SIGPIPE ignored (for every mode of the program).
void ignoreBrokenPipe();

// The terminal is being given back for good: from now on the stop signals,
// SIGCONT and SIGWINCH are blocked, so they neither restore nor note
// anything.
void releaseTerminalSignals();

// The signals whose default action ends the program, SIGPIPE left out
// (for tests too); `out` needs room for 64. The number of them.
int terminatingSignals(int* out);
