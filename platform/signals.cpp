#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "console/keyboard.h"
#include "platform/raw_mode.h"

namespace {

// Cleared when the terminal is given back for good.
std::atomic<bool> ownTerminal{false};

void install(int signo, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    ::sigaction(signo, &sa, nullptr);
}

// A termination signal that the program was started with ignored (nohup,
// a background job of a shell without job control) stays ignored.
bool startedIgnored(int signo) {
    struct sigaction old {};
    return ::sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void setDefault(int signo) {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(signo, &sa, nullptr);
}

void takeTerminalBack() {
    if (!ownTerminal.load()) return;
    enterRawMode();
    requestRepaint();
}

// Sent from outside: the terminal back as found, then the usual status of
// a death by that signal.
void onTermination(int signo) {
    restoreTerminal();
    ::_exit(128 + signo);
}

// A fault: the terminal back, then die of the same signal (core dump and
// status as without the handler). SA_RESETHAND has put the default back;
// SA_NODEFER lets the raise act at once.
void onFault(int signo) {
    restoreTerminal();
    setDefault(signo);
    ::raise(signo);
}

void onStop(int signo);

void onContinue(int) {
    const int savedErrno = errno;
    takeTerminalBack();
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    requestRepaint();
    errno = savedErrno;
}

void onStop(int signo) {
    const int savedErrno = errno;
    restoreTerminal();
    setDefault(signo);
    // Unblocked, in case whoever called the handler blocked it: the raise
    // must act now (stop, or be discarded in an orphaned process group), or
    // it would come back to this handler once it returns, again and again.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, signo);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(signo);  // stops here, unless the process group is orphaned
    install(signo, onStop, SA_NODEFER | SA_RESTART);
    takeTerminalBack();
    errno = savedErrno;
}

}  // namespace

void installSignalHandlers() {
    ownTerminal.store(true);
    for (int signo : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        if (!startedIgnored(signo)) install(signo, onTermination, 0);
    for (int signo : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) install(signo, onFault, SA_RESETHAND | SA_NODEFER);
    install(SIGTSTP, onStop, SA_NODEFER | SA_RESTART);
    install(SIGCONT, onContinue, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
    ignoreBrokenPipe();
}

void ignoreBrokenPipe() {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGPIPE, &sa, nullptr);
}

void releaseTerminalSignals() {
    ownTerminal.store(false);
    sigset_t set;
    sigemptyset(&set);
    for (int signo : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, signo);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}
