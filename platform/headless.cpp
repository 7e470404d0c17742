#include "platform/headless.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "console/keyboard.h"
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

// Bytes of a file descriptor, read in blocks; false at its end or on an error.
class FdBytes {
public:
    explicit FdBytes(int fd) : fd_(fd) {}
    bool operator()(std::uint8_t& byte) {
        if (pos_ == len_) {
            ssize_t n;
            do {
                n = ::read(fd_, buf_, sizeof buf_);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) return false;
            pos_ = 0;
            len_ = static_cast<std::size_t>(n);
        }
        byte = buf_[pos_++];
        return true;
    }

private:
    int fd_;
    std::uint8_t buf_[4096];
    std::size_t pos_ = 0, len_ = 0;
};

}  // namespace

KeyFeeder scriptFeeder(ByteSource nextByte) {
    auto feeder = std::make_shared<ScriptFeeder>(std::move(nextByte));
    return [feeder] { return feeder->next(); };
}

void startHeadlessInput(int inFd) {
    auto bytes = std::make_shared<FdBytes>(inFd);
    setKeyFeeder(scriptFeeder([bytes](std::uint8_t& byte) { return (*bytes)(byte); }));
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
