#include "platform/headless/headless.h"

#ifdef _WIN32
#include <io.h>  // read(); a Windows descriptor never says "nothing yet"

#include "platform/windows/error_codes.h"
#else
#include <poll.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <vector>

#include "console/input_wait.h"
#include "console/traps.h"
#include "platform/renderer.h"
#include "platform/write_all.h"

namespace {

// Waits until `fd` has input (or an end or error for read() to tell).
void waitReadable([[maybe_unused]] int fd) {
#ifndef _WIN32
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {}
#endif
}

// One read(): the bytes read, 0 at the end, -1 on a failure (errno set). An
// interrupted read is tried again; a descriptor with nothing yet is waited on.
ssize_t readWaiting(int fd, void* buf, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buf, size);
        if (n >= 0) return n;
#ifdef _WIN32
        errno = errnoOfFailedCrtCall(true);
#endif
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        waitReadable(fd);
    }
}

}  // namespace

bool HeadlessHost::nextByte(std::uint8_t& byte) {
    if (pos_ == len_) {
        const ssize_t n = readWaiting(fd_, buf_, sizeof buf_);
        if (n < 0) error_ = errno;
        if (n <= 0) return false;
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
    }
    byte = buf_[pos_++];
    return true;
}

void HeadlessHost::waitForInput() {
    std::vector<KeyPress> decoded;
    while (pending_.empty()) {
        if (ended_) {
            signalInputEnded();
            return;
        }
        std::uint8_t byte;
        if (nextByte(byte)) {
            decoder_.feed(byte, decoded);
        } else {
            ended_ = true;
            decoder_.flush(decoded);
        }
        pending_.insert(pending_.end(), decoded.begin(), decoded.end());
        decoded.clear();
    }
    const KeyPress press = pending_.front();
    pending_.pop_front();
    interceptKeyPress(press);
}

std::string screenAsText(const Screen& screen, bool utf8) {
    std::string text;
    for (int r = 1; r <= kScreenRows; ++r) {
        std::string line;
        for (int c = 1; c <= kScreenCols; ++c) line += cellGlyph(screen.at(r, c).ch, utf8);
        line.erase(line.find_last_not_of(' ') + 1);
        text += line;
        text += '\n';
    }
    return text;
}

bool writeScreenText(const Screen& screen, int outFd, bool utf8) {
    const std::string text = screenAsText(screen, utf8);
    return writeAll(outFd, text.data(), text.size());
}
