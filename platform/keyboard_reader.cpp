#include "platform/keyboard_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "console/keyboard.h"
#include "console/traps.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"

namespace {

constexpr char kWakeStop = 'q';

void interceptAll(std::vector<KeyPress>& presses) {
    for (const KeyPress& p : presses) interceptKeyPress(p);
    presses.clear();
}

}  // namespace

KeyboardReader::~KeyboardReader() {
    stop();
    for (int& fd : wake_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

bool KeyboardReader::openWakePipe() { return ::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) == 0; }

void KeyboardReader::start(int ttyFd) {
    tty_ = ttyFd;
    thread_ = std::thread([this] { run(); });
}

void KeyboardReader::stop() {
    if (!thread_.joinable()) return;
    const char byte = kWakeStop;
    for (;;) {
        const ssize_t n = ::write(wake_[1], &byte, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // Full of repaint requests the reader is about to take.
            pollfd p{wake_[1], POLLOUT, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        break;
    }
    thread_.join();
}

void KeyboardReader::run() {
    KeyDecoder decoder;
    std::vector<KeyPress> presses;
    std::uint8_t buf[256];
    // Once the terminal has ended, only the wake pipe is watched, until the
    // request to stop: the thread lives as long as the program's use of it.
    bool ttyOpen = true;
    const auto endOfInput = [&] {
        decoder.flush(presses);
        interceptAll(presses);
        signalInputEnded();
        ttyOpen = false;
    };
    for (;;) {
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {tty_, POLLIN, 0}};
        const int timeout = ttyOpen && decoder.waiting() ? KeyDecoder::kEscTimeoutMs : -1;
        const int ready = ::poll(fds, ttyOpen ? 2 : 1, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            if (ttyOpen) endOfInput();
            return;
        }
        if (ready == 0) {
            // Nothing followed within the Esc timeout: a lone Esc.
            decoder.flush(presses);
            interceptAll(presses);
            continue;
        }
        if (fds[0].revents & POLLIN) {
            char bytes[64];
            bool repaint = false;
            ssize_t n;
            while ((n = ::read(wake_[0], bytes, sizeof bytes)) > 0) {
                for (ssize_t i = 0; i < n; ++i) {
                    if (bytes[i] == kWakeStop) return;
                    repaint = repaint || bytes[i] == kWakeRepaint;
                }
            }
            if (repaint && ttyOpen) requestRepaint();
        }
        const short ttyEvents = ttyOpen ? fds[1].revents : 0;
        if (ttyEvents == 0) continue;
        if (ttyEvents & POLLIN) {
            const ssize_t n = ::read(tty_, buf, sizeof buf);
            if (n > 0) {
                // Each press is intercepted as soon as its last byte is decoded.
                for (ssize_t i = 0; i < n; ++i) {
                    decoder.feed(buf[i], presses);
                    interceptAll(presses);
                }
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        }
        // End of file, EIO, or a hangup with nothing left to read.
        endOfInput();
    }
}
