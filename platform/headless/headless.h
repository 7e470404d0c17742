// The headless platform: standard input is not a terminal, so keystrokes
// come from it as a script.
//
// The host's wait hands over one key press each time the console waits: it
// reads standard input (buffered) and decodes just enough of it for one press,
// through the same decoder as a terminal's keys (untimed: ESC then [ or O
// starts a sequence, ESC ESC and a sequence is Alt with that key, ESC and
// anything else is the Esc key and then that byte) and the same
// interception. So every key acts at the point of the dialogue it was typed
// for, and a script gives the same screen every time. The end of the input
// (the decoder flushed first) ends the feeding; so does a failed read.
//
// Nothing is drawn while the program runs. When it ends, the final 80x25
// screen is written to standard output as 25 lines, trailing blanks
// trimmed, each cell shown as the renderer shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "console/display.h"
#include "console/host.h"
#include "console/screen.h"
#include "platform/key_decoder.h"

// Shows nothing.
class HeadlessDisplay : public Display {
public:
    void present(const Screen&) override {}
    void repaint(const Screen&) override {}
};

// The host of a script on standard input (or any descriptor). Its wait
// decodes (untimed) and intercepts one more key press, reading the
// descriptor in blocks as it needs bytes. A read that finds nothing yet
// (EAGAIN) or is interrupted (EINTR) waits for input; any other failure ends
// the input as its end does, and is kept for inputError().
class HeadlessHost : public Host {
public:
    explicit HeadlessHost(int inFd) : fd_(inFd) {}
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    SetUp open() override { return SetUp::kDone; }
    bool size(int&, int&) override { return false; }
    SetUp guard() override { return SetUp::kDone; }
    SetUp enter() override { return SetUp::kDone; }
    Display& display() override { return display_; }
    // One more key press, or the end of the input.
    void waitForInput() override;
    void giveBack() override {}

    // The errno of the failed read that ended the input; 0 when it ended at
    // its end, or has not ended.
    int inputError() const { return error_; }

private:
    bool nextByte(std::uint8_t& byte);  // false from the end or a failed read on

    HeadlessDisplay display_;
    int fd_;
    int error_ = 0;
    bool ended_ = false;  // the last read found the end or failed; the decoder is flushed
    KeyDecoder decoder_;
    std::deque<KeyPress> pending_;  // decoded, not yet asked for
    std::uint8_t buf_[4096];
    std::size_t pos_ = 0, len_ = 0;
};

// The screen as text: 25 lines, each ended by a line feed, trailing blanks
// trimmed, every cell's character as its glyph (UTF-8 or "?").
std::string screenAsText(const Screen& screen, bool utf8);

// Writes screenAsText to `outFd`. False when the write fails.
bool writeScreenText(const Screen& screen, int outFd, bool utf8);
