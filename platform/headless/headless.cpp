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
#include <deque>
#include <memory>
#include <vector>

#include "console/input_wait.h"
#include "console/traps.h"
#include "platform/key_decoder.h"
#include "platform/renderer.h"
#include "platform/write_all.h"

namespace {

// Key presses from a script: one press intercepted per call of next().
class ScriptFeeder {
public:
    explicit ScriptFeeder(ByteSource nextByte) : nextByte_(std::move(nextByte)) {}

    // Intercepts one more key press; false once the input has ended and
    // every press of it has been taken.
    bool next() {
        std::vector<KeyPress> decoded;
        while (pending_.empty()) {
            if (ended_) return false;
            std::uint8_t byte;
            if (nextByte_(byte)) {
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
        return true;
    }

private:
    ByteSource nextByte_;
    KeyDecoder decoder_;
    std::deque<KeyPress> pending_;  // decoded, not yet asked for
    bool ended_ = false;
};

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

// Bytes of a file descriptor, read in blocks; false from its end or a
// failed read on.
class FdBytes {
public:
    FdBytes(int fd, int& error) : fd_(fd), error_(error) {}
    bool operator()(std::uint8_t& byte) {
        if (pos_ == len_) {
            if (ended_) return false;
            const ssize_t n = readWaiting(fd_, buf_, sizeof buf_);
            if (n < 0) error_ = errno;
            if (n <= 0) {
                ended_ = true;
                return false;
            }
            pos_ = 0;
            len_ = static_cast<std::size_t>(n);
        }
        byte = buf_[pos_++];
        return true;
    }

private:
    int fd_;
    int& error_;
    std::uint8_t buf_[4096];
    std::size_t pos_ = 0, len_ = 0;
    bool ended_ = false;
};

}  // namespace

KeyFeeder scriptFeeder(ByteSource nextByte) {
    auto feeder = std::make_shared<ScriptFeeder>(std::move(nextByte));
    return [feeder] { return feeder->next(); };
}

HeadlessHost::HeadlessHost(int inFd) {
    auto bytes = std::make_shared<FdBytes>(inFd, error_);
    feeder_ = scriptFeeder([bytes](std::uint8_t& byte) { return (*bytes)(byte); });
}

void HeadlessHost::waitForInput() {
    if (!feeder_()) signalInputEnded();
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
