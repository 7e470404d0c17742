/*
 * Holds a background process until its group owns the terminal, by writing the terminal's present
 * modes back with SIGTTOU at its default action. Each pass swaps that action in, unblocks the
 * signal, writes, then puts the mask and the action back before judging the result.
 */
#include "platform/terminal/job_control.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal/kernel_signals.h"

bool inTheForeground(int ttyFd) {
    const pid_t foreground = ::tcgetpgrp(ttyFd);
    return foreground < 0 || foreground == ::getpgrp();
}

Foreground waitForTheForeground(int ttyFd) {
    while (!inTheForeground(ttyFd)) {
        termios now{};
        if (::tcgetattr(ttyFd, &now) != 0) return Foreground::kReached;  // no terminal to wait for
        struct sigaction dfl {
        }, previous{};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        ::sigaction(SIGTTOU, &dfl, &previous);
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) {
            ::sigaction(SIGTTOU, &previous, nullptr);
            return Foreground::kReached;
        }
        sigset_t ttou, mask;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        setSignalMask(SIG_UNBLOCK, &ttou, &mask);
        const int done = ::tcsetattr(ttyFd, TCSANOW, &now);  // the stop, while in the background
        // Kept before the restoring calls, which may change errno. EINTR matches neither return
        // below, so the loop asks for the foreground group again.
        const int error = errno;
        setSignalMask(SIG_SETMASK, &mask, nullptr);
        ::sigaction(SIGTTOU, &previous, nullptr);
        if (done != 0 && error == EIO) return Foreground::kNever;
        if (done != 0 && error != EINTR) return Foreground::kReached;  // not a terminal it can wait on
    }
    return Foreground::kReached;
}
