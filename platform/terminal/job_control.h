// Job control: the terminal is touched (modes, output) only while the
// program's process group is the terminal's foreground group.
//
// A program started in the background (pipehead &) or continued there (bg)
// stops itself until it is brought to the foreground (fg), as the kernel
// stops a background process that reads the terminal or changes its modes.
// The stop is the kernel's own: a change of the modes to what they are, with
// SIGTTOU at its default action, which stops a background process until it
// is continued in the foreground (the change is then made, and changes
// nothing) and fails with EIO in an orphaned process group, which nothing can
// stop or bring to the foreground.
#pragma once

// Whether the program's process group is the foreground group of the
// terminal on `ttyFd` (true where the terminal names none).
bool inTheForeground(int ttyFd);

enum class Foreground {
    kReached,  // in the foreground (or let use the terminal from the background)
    kNever,    // an orphaned process group: it cannot be stopped until then
};

// Returns once the program is in the foreground, stopped until then. A
// SIGTTOU ignored when the call is made (the program was started with it
// ignored: it may use the terminal from the background) does not stop it.
// Async-signal-safe (tcgetpgrp, tcgetattr, tcsetattr, sigaction and
// sigprocmask only), so a SIGCONT handler may call it.
Foreground waitForTheForeground(int ttyFd);
