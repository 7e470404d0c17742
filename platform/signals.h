// Signals while the program owns a terminal.
//
//   SIGTERM SIGHUP SIGINT SIGQUIT   restore the terminal, _exit(128 + signal);
//                                   one found ignored at start stays ignored
//   SIGSEGV SIGBUS SIGILL SIGFPE    restore the terminal, then die of the
//   SIGABRT                         signal as usual (default action, raised again)
//   SIGTSTP                         restore the terminal and stop; when the
//                                   stop does not happen (an orphaned process
//                                   group) or once continued: raw mode and a
//                                   repaint again
//   SIGCONT                         raw mode again, repaint requested
//   SIGWINCH                        repaint requested
//   SIGPIPE                         ignored (a closed terminal shows as EPIPE)
//
// Handlers do only async-signal-safe work: restoreTerminal() (raw_mode.h),
// sigaction, raise, _exit, and requestRepaint() (keyboard.h, async-signal-safe
// on Linux), which wakes the calculator's key wait, so the repaint itself runs
// on the calculator's thread.
#pragma once

// Installs the handlers above. Call once the terminal's modes are saved.
void installSignalHandlers();

// SIGPIPE ignored (for every mode of the program).
void ignoreBrokenPipe();

// The terminal is being given back for good: from now on SIGCONT and the
// end of a stop do not take raw mode again. Blocks the job-control signals
// in the calling thread as well.
void releaseTerminalSignals();
