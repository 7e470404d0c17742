#include "platform/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#if defined(__APPLE__)
#include <sys/select.h>
#endif
#if defined(__SANITIZE_THREAD__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console_state.h"
#include "console/input_wait.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/traps.h"
#include "platform/monotonic_ms.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/raw_mode.h"
#include "platform/terminal/signals.h"

namespace {

// At most this many bytes a read; fewer when the keyboard queue has less
// room (a byte is at most one key).
constexpr std::size_t kReadBytes = 4096;

#if defined(__APPLE__)
// macOS's poll() does not wait on a terminal; select() does.
int waitOn(pollfd* fds, int count, int timeoutMs) {
    fd_set in, out;
    FD_ZERO(&in);
    FD_ZERO(&out);
    int top = -1;
    for (int i = 0; i < count; ++i) {
        FD_SET(fds[i].fd, (fds[i].events & POLLIN) ? &in : &out);
        top = std::max(top, fds[i].fd);
    }
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int n = ::select(top + 1, &in, &out, nullptr, timeoutMs < 0 ? nullptr : &tv);
    for (int i = 0; i < count; ++i) {
        const bool ready = FD_ISSET(fds[i].fd, (fds[i].events & POLLIN) ? &in : &out);
        fds[i].revents = n > 0 && ready ? fds[i].events : 0;
    }
    return n;
}
#else
int waitOn(pollfd* fds, int count, int timeoutMs) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer runs a signal's handler inside the poll it intercepts,
    // where two terminating signals close together can be lost to it; so
    // under it the poll is the bare system call, which it does not
    // intercept, and it runs a handler held back meanwhile as soon as the
    // thread next calls a function it does intercept: the wait looks again
    // at least every 20 ms for that.
    constexpr int kSanitizerLookMs = 20;
    if (timeoutMs < 0 || timeoutMs > kSanitizerLookMs) timeoutMs = kSanitizerLookMs;
    return static_cast<int>(::syscall(SYS_poll, fds, static_cast<nfds_t>(count), timeoutMs));
#else
    return ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
#endif
}
#endif

// The display's descriptor: standard output when it is the terminal, else
// the controlling terminal itself.
int openDisplay(bool& opened) {
    opened = false;
    if (::isatty(STDOUT_FILENO)) return STDOUT_FILENO;
    opened = true;
    return ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

TerminalHost::TerminalHost(int inFd) : inFd_(inFd) {}

TerminalHost::~TerminalHost() {
    renderer_.reset();
    if (ownOutFd_ && outFd_ >= 0) ::close(outFd_);
}

Host::SetUp TerminalHost::open() {
    const char* term = std::getenv("TERM");
    if (term && std::strcmp(term, "dumb") == 0) return SetUp::kCannotDrive;
    outFd_ = openDisplay(ownOutFd_);
    if (outFd_ < 0) return SetUp::kCannotDrive;
    // Started in the background: nothing is touched, the modes not even
    // saved (the shell sets the job's own when it brings it forward), until
    // the program is in the foreground.
    if (waitForTheForeground(inFd_) == Foreground::kNever) {
        std::fputs(
            "pipehead: in the background, with nothing to bring it to the foreground (an orphaned "
            "process group)\n",
            stderr);
        return SetUp::kToldWhy;
    }
    if (!saveTerminalModes(inFd_)) return SetUp::kCannotDrive;
    return SetUp::kDone;
}

bool TerminalHost::size(int& rows, int& cols) { return terminalSize(outFd_, rows, cols); }

Host::SetUp TerminalHost::guard() {
    setTerminalResetOutput(outFd_);
    setTerminalEndScreen(&theScreen());
    wakeFd_ = installSignalHandlers(inFd_);
    return wakeFd_ < 0 ? SetUp::kNoResources : SetUp::kDone;
}

Host::SetUp TerminalHost::enter() {
    if (!enterRawMode()) return SetUp::kCannotDrive;
    renderer_ = std::make_unique<TerminalRenderer>(outFd_, theScreen(), terminalRendererOptions());
    return SetUp::kDone;
}

void TerminalHost::giveBack() {
    releaseTerminalSignals();
    restoreTerminal();
    setTerminalEndScreen(nullptr);  // the run's screen goes with its console
}

// Standard output that is not the terminal (pipehead > result.txt) gets the
// final screen, unless it is closed: nobody to keep it for.
bool TerminalHost::keepsFinalScreen() { return outFd_ != STDOUT_FILENO && ::fcntl(STDOUT_FILENO, F_GETFD) != -1; }

void TerminalHost::setNoticeAtForcedEnd(const char* text, std::size_t size) { setTerminationNotice(text, size); }

void TerminalHost::waitForInput() { waitUpTo(-1); }
void TerminalHost::lookForTypedKeys() { waitUpTo(0); }

void TerminalHost::waitUpTo(int timeoutMs) {
    pollfd fds[3];
    int count = 0, in = -1, wake = -1;
    const bool reading = !inputOver_ && keyQueueRoom() > 0;
    if (reading) {
        in = count;
        fds[count++] = {inFd_, POLLIN, 0};
    }
    if (wakeFd_ >= 0) {
        wake = count;
        fds[count++] = {wakeFd_, POLLIN, 0};
    }
    if (renderer_ && renderer_->outputHeld()) fds[count++] = {renderer_->outputFd(), POLLOUT, 0};
    int timeout = timeoutMs;
    if (reading && decoder_.waiting()) timeout = timeout < 0 ? escTimeLeftMs() : std::min(timeout, escTimeLeftMs());
    if (count == 0 && timeout < 0) return;  // nothing could ever end the wait

    const int ready = waitOn(fds, count, timeout);
    if (ready < 0) return;  // a signal: its notice waits in the pipe
    if (wake >= 0 && fds[wake].revents != 0) takeSignals();
    if (in >= 0 && fds[in].revents != 0) {
        readKeys();
    } else if (reading && decoder_.waiting() && escTimeLeftMs() == 0) {
        decoder_.flush(presses_);
        interceptDecoded();
    }
    // Output taken again needs nothing here: the console's wait flushes next.
}

int TerminalHost::escTimeLeftMs() const {
    const long long left = escStartMs_ + KeyDecoder::kEscTimeoutMs - monotonicMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// One read of what the terminal has sent, each press intercepted as soon
// as its last byte is decoded.
void TerminalHost::readKeys() {
    std::uint8_t buf[kReadBytes];
    const std::size_t want = std::min(sizeof buf, keyQueueRoom());
    const ssize_t n = ::read(inFd_, buf, want);
    if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            decoder_.feed(buf[i], presses_);
            interceptDecoded();
        }
        if (decoder_.waiting()) escStartMs_ = monotonicMs();
        return;
    }
    // A signal, or a descriptor someone made non-blocking: the next poll waits.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // End of file, EIO (a hangup) or another error.
    decoder_.flush(presses_);
    interceptDecoded();
    inputOver_ = true;
    signalInputEnded();
}

void TerminalHost::interceptDecoded() {
    for (const KeyPress& p : presses_) interceptKeyPress(p);
    presses_.clear();
}

void TerminalHost::takeSignals() {
    const SignalNotices notices = takeSignalNotices();
    if (notices.continued) {
        // The shell may have put its own modes back while the program was stopped.
        enterRawMode();
        requestRepaint();
    }
    if (notices.resized) requestRepaint();
}
