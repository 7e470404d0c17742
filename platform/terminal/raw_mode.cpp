#include "platform/terminal/raw_mode.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "console/screen.h"
#include "platform/terminal/kernel_signals.h"
#include "platform/write_all.h"

namespace {

// How long the reset bytes may wait for a terminal that takes no output.
constexpr int kResetWaitMs = 100;

enum State : int {
    kCooked,  // the modes as found: nothing to give back
    kRaw,     // our modes: a restore is owed
    kBusy,    // a change of modes is in progress
};

int ttyFd = -1;
int resetFd = -1;
bool resetFdNonBlocking = false;
const Screen* endScreen = nullptr;
termios savedModes{};
bool modesSaved = false;
std::atomic<int> state{kCooked};
static_assert(std::atomic<int>::is_always_lock_free);

// Blocks every signal that can be blocked for its lifetime: among them all whose handlers touch the terminal (those
// that end the program, stop it, continue it). One that comes meanwhile is delivered once the change of modes is done.
class TerminalSignalsBlocked {
public:
    TerminalSignalsBlocked() {
        sigset_t all;
        fillSignals(all);
        setSignalMask(SIG_BLOCK, &all, &old_);
    }
    ~TerminalSignalsBlocked() { setSignalMask(SIG_SETMASK, &old_, nullptr); }
    TerminalSignalsBlocked(const TerminalSignalsBlocked&) = delete;
    TerminalSignalsBlocked& operator=(const TerminalSignalsBlocked&) = delete;

private:
    sigset_t old_;
};

// Moves the state to kBusy; the state it had. With the signals blocked
// nothing else can be changing it, so kBusy means a change was cut short
// (a fault inside one): then nothing is touched.
int claim() {
    const int found = state.load();
    if (found != kBusy) state.store(kBusy);
    return found;
}

int setModes(const termios& modes) {
    int rc;
    do {
        rc = ::tcsetattr(ttyFd, TCSANOW, &modes);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

void writeReset(const char* bytes, std::size_t size) {
    if (resetFd < 0) return;
    if (resetFdNonBlocking) {
        writeAll(resetFd, bytes, size, kResetWaitMs);
        return;
    }
    pollfd p{resetFd, POLLOUT, 0};
    if (::poll(&p, 1, kResetWaitMs) > 0 && (p.revents & POLLOUT)) writeAll(resetFd, bytes, size);
}

bool blank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

bool rowHoldsText(const Screen& screen, int row) {
    for (int c = 1; c <= kScreenCols; ++c)
        if (!blank(screen.at(row, c).ch)) return true;
    return false;
}

}  // namespace

termios rawModesFrom(const termios& found) {
    termios t = found;
    // Input: no break signal, no CR to NL, no parity check, no 8th-bit
    // strip, no Ctrl+S/Ctrl+Q flow control.
    t.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    // Output as it is written: the renderer's CR and CR LF moves reach the
    // terminal unchanged (no LF to CR LF).
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // Characters of 8 bits.
    t.c_cflag |= CS8;
    // No echo, no line editing, no keys that send signals or are taken by
    // the driver (Ctrl+V).
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    // A read returns as soon as one byte has arrived, and blocks until then.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

bool saveTerminalModes(int fd) {
    if (::tcgetattr(fd, &savedModes) != 0) return false;
    ttyFd = fd;
    modesSaved = true;
    return true;
}

void setTerminalResetOutput(int outFd) {
    const int own = reopenNonBlocking(outFd);
    if (own >= 0 && ::isatty(own)) {
        resetFd = own;
        resetFdNonBlocking = true;
        return;
    }
    if (own >= 0) ::close(own);
    resetFd = outFd;
    resetFdNonBlocking = false;
}

void setTerminalEndScreen(const Screen* screen) { endScreen = screen; }

bool enterRawMode() {
    if (!modesSaved) return false;
    TerminalSignalsBlocked blocked;
    const int found = claim();
    if (found == kBusy) return false;
    // Set again when raw already: a shell may have put its own modes back
    // while the program was stopped from outside.
    const int savedErrno = errno;
    const bool ok = setModes(rawModesFrom(savedModes)) == 0;
    state.store(ok ? kRaw : found);
    errno = savedErrno;
    return ok;
}

void restoreTerminal() {
    TerminalSignalsBlocked blocked;
    const int found = claim();
    if (found == kBusy) return;
    if (found == kCooked) {
        state.store(kCooked);
        return;
    }
    const int savedErrno = errno;
    setModes(savedModes);
    char bytes[sizeof kTerminalResetBytes - 1 + 16];
    std::size_t size = sizeof kTerminalResetBytes - 1;
    for (std::size_t i = 0; i < size; ++i) bytes[i] = kTerminalResetBytes[i];
    if (endScreen) size += cursorBelowText(*endScreen, bytes + size);
    writeReset(bytes, size);
    state.store(kCooked);
    errno = savedErrno;
}

std::size_t cursorBelowText(const Screen& screen, char* out) {
    int last = 0;
    for (int r = kScreenRows; r >= 1 && last == 0; --r)
        if (rowHoldsText(screen, r)) last = r;
    if (last == 0 || last < screen.row) return 0;
    // By hand: snprintf is not async-signal-safe.
    std::size_t n = 0;
    out[n++] = '\x1b';
    out[n++] = '[';
    if (last >= 10) out[n++] = static_cast<char>('0' + last / 10);
    out[n++] = static_cast<char>('0' + last % 10);
    out[n++] = 'H';
    out[n++] = '\r';
    out[n++] = '\n';
    return n;
}
