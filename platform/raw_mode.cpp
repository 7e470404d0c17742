#include "platform/raw_mode.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/write_all.h"

namespace {

int ttyFd = -1;
int resetFd = -1;
termios savedModes{};
bool modesSaved = false;
// True while the terminal is in our modes and owed a restore. Lock-free,
// so handlers may exchange it.
std::atomic<bool> rawOn{false};
static_assert(std::atomic<bool>::is_always_lock_free);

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

void setTerminalResetOutput(int outFd) { resetFd = outFd; }

bool enterRawMode() {
    if (!modesSaved) return false;
    const termios raw = rawModesFrom(savedModes);
    int rc;
    do {
        rc = ::tcsetattr(ttyFd, TCSANOW, &raw);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return false;
    rawOn.store(true);
    return true;
}

void restoreTerminal() {
    if (!rawOn.exchange(false)) return;
    const int savedErrno = errno;
    if (resetFd >= 0) writeAll(resetFd, kTerminalResetBytes, sizeof kTerminalResetBytes - 1);
    // TCSANOW: never blocks on output that a stuck terminal will not take.
    while (::tcsetattr(ttyFd, TCSANOW, &savedModes) != 0 && errno == EINTR) {}
    errno = savedErrno;
}
