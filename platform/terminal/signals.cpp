#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

#include "platform/terminal/job_control.h"
#include "platform/terminal/kernel_signals.h"
#include "platform/terminal/raw_mode.h"
#include "platform/write_all.h"

namespace {

// The wake pipe: handlers write to [1], the wait polls [0].
int wakePipe[2] = {-1, -1};
// The terminal, whose foreground group the job-control handlers ask for.
int terminalFd = -1;
// What the noted signals asked for: set by their handlers, read and cleared
// by the wait in one exchange each.
std::atomic<int> continued{0};
std::atomic<int> resized{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handlers set them");

// The termination notice: its size is set before its text and read after.
std::atomic<const char*> noticeText{nullptr};
std::atomic<std::size_t> noticeSize{0};

void writeTerminationNotice() {
    if (const char* text = noticeText.load()) writeAll(STDERR_FILENO, text, noticeSize.load());
}

constexpr int kFixedTerminating[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The signals that stop a program: from the keyboard or kill (SIGTSTP), and
// those the kernel sends a background process that reads the terminal or
// changes its modes (SIGTTIN, SIGTTOU), which kill can send too.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

void addTerminatingSignals(sigset_t& set) {
    int all[64];
    const int n = terminatingSignals(all);
    for (int i = 0; i < n; ++i) addSignal(set, all[i]);
}

// The stop signals, SIGCONT and SIGWINCH: those that touch the terminal.
void addTerminalSignals(sigset_t& set) {
    for (int signo : kStopSignals) sigaddset(&set, signo);
    for (int signo : {SIGCONT, SIGWINCH}) sigaddset(&set, signo);
}

// Every signal a handler of this file handles, blocked while any of them runs.
sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    addTerminatingSignals(set);
    addTerminalSignals(set);
    return set;
}

void install(int signo, void (*handler)(int), int flags) { setSignalHandler(signo, handler, handledSignals(), flags); }

// A signal that the program was started with ignored (nohup, a background
// job of a shell without job control) stays ignored.
bool startedIgnored(int signo) { return signalIgnored(signo); }

void setDefault(int signo) {
    sigset_t none;
    sigemptyset(&none);
    setSignalHandler(signo, SIG_DFL, none, 0);
}

void unblock(int signo) {
    sigset_t set;
    sigemptyset(&set);
    addSignal(set, signo);
    setSignalMask(SIG_UNBLOCK, &set, nullptr);
}

// A byte in the wake pipe ends the wait's poll; a full pipe is awake already.
void wake() {
    const char byte = 1;
    (void)!::write(wakePipe[1], &byte, 1);
}

void noteContinued() {
    continued.store(1);
    wake();
}

// The terminal back as found, then the signal's own effect: the default
// action, unblocked so it acts at once (the others stay blocked, so no
// second handler runs). A fault raised by the kernel comes back the same
// way as one sent from outside.
void onTerminating(int signo) {
    restoreTerminal();
    writeTerminationNotice();
    setDefault(signo);
    unblock(signo);
    raiseSignal(signo);
    ::_exit(128 + signo);  // only if the default did not end the program
}

// Stopped inside a handler until the program is in the foreground. The
// signals that end the program are let in meanwhile: a shell's kill of a
// job it has stopped (SIGTERM, then SIGCONT) must end it, not find it stopped
// again with the signal held back.
void stopWhileInTheBackground() {
    sigset_t ending, mask;
    sigemptyset(&ending);
    addTerminatingSignals(ending);
    setSignalMask(SIG_UNBLOCK, &ending, &mask);
    waitForTheForeground(terminalFd);
    setSignalMask(SIG_SETMASK, &mask, nullptr);
}

// Continued in the background (bg): stopped again at once, before the wait
// could take raw mode or the display draw, until continued in the
// foreground.
void onContinue(int) {
    const int savedErrno = errno;
    stopWhileInTheBackground();
    noteContinued();
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    resized.store(1);
    wake();
    errno = savedErrno;
}

// A stop in the foreground gives the terminal back first; one that comes in
// the background (from the kernel, for a touch of the terminal there, or
// from kill) touches nothing, the terminal being another group's.
void onStop(int signo) {
    const int savedErrno = errno;
    if (inTheForeground(terminalFd)) restoreTerminal();
    setDefault(signo);
    // Unblocked: the raise must act now (stop, or be discarded in an
    // orphaned process group), or it would come back to this handler once
    // it returns, again and again.
    unblock(signo);
    ::raise(signo);  // stops here, unless the process group is orphaned
    install(signo, onStop, SA_RESTART);
    stopWhileInTheBackground();
    noteContinued();
    errno = savedErrno;
}

bool openWakePipe() {
    if (wakePipe[0] >= 0) return true;
    if (::pipe(wakePipe) != 0) return false;
    for (int fd : wakePipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

}  // namespace

int terminatingSignals(int* out) {
    int n = 0;
    for (int signo : kFixedTerminating) out[n++] = signo;
    n += libcSignals(out + n);
#ifdef SIGRTMIN
    for (int signo = SIGRTMIN; signo <= SIGRTMAX && n < 64; ++signo) out[n++] = signo;
#endif
    return n;
}

int installSignalHandlers(int ttyFd) {
    if (!openWakePipe()) return -1;
    terminalFd = ttyFd;
    int all[64];
    const int n = terminatingSignals(all);
    for (int i = 0; i < n; ++i)
        if (!startedIgnored(all[i])) install(all[i], onTerminating, 0);
    for (int signo : kStopSignals)
        if (signo == SIGTSTP || !startedIgnored(signo)) install(signo, onStop, SA_RESTART);
    install(SIGCONT, onContinue, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
    ignoreBrokenPipe();
    return wakePipe[0];
}

SignalNotices takeSignalNotices() {
    char drained[64];
    while (::read(wakePipe[0], drained, sizeof drained) > 0) {}
    // The pipe is drained first, then each flag read and cleared in one
    // exchange: a signal that comes after the exchange sets its flag again
    // and writes a byte the next wait wakes for; none is lost between the
    // read and the clear.
    SignalNotices notices;
    notices.continued = continued.exchange(0) != 0;
    notices.resized = resized.exchange(0) != 0;
    return notices;
}

void setTerminationNotice(const char* text, std::size_t size) {
    noticeText.store(nullptr);
    noticeSize.store(size);
    noticeText.store(text);
}

void ignoreBrokenPipe() {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGPIPE, &sa, nullptr);
}

void releaseTerminalSignals() {
    sigset_t set;
    sigemptyset(&set);
    addTerminalSignals(set);
    setSignalMask(SIG_BLOCK, &set, nullptr);
}
