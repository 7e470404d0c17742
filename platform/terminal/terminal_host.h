// The terminal host (POSIX): raw mode, signals, the terminal renderer, and
// the wait that reads the keys.
//
// The wait is one poll() (select() where poll cannot wait on a terminal, as
// on macOS) over the terminal's input, the wake pipe the signal handlers
// write to (signals.h), and, while the renderer holds output the terminal has
// not taken, the renderer's descriptor for output. Whatever the terminal has
// sent is read in one read() of at most the keyboard queue's room, decoded
// (key_decoder.h) and intercepted at once, so an F10 or a Ctrl+\ typed ahead
// takes effect as it is read; while the queue is full the terminal is not
// read, and the rest waits in its input buffer. While the decoder holds the
// start of a sequence, the poll's timeout is what is left of the Esc
// timeout, after which the held bytes are flushed as keys. An idle program
// sleeps in the poll and makes no other system call. End of file, EIO or a
// hangup on the terminal end the input, and it is not read again.
//
// A continue (SIGCONT, or the end of a stop) takes raw mode again and asks for
// a repaint, a resize asks for a repaint, both here in the wait, on the
// calculator's thread.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "console/host.h"
#include "platform/key_decoder.h"
#include "platform/renderer.h"

class TerminalHost : public Host {
public:
    // Keys are read from `inFd`. Until enter() there is no display, and until
    // guard() no wake pipe (tests wait over a pipe so).
    explicit TerminalHost(int inFd = STDIN_FILENO);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // TERM of "dumb", no terminal to draw on (standard output is not one and
    // /dev/tty cannot be opened) or modes that cannot be read: kCannotDrive.
    SetUp open() override;
    bool size(int& rows, int& cols) override;
    // The handlers and the wake pipe (no pipe: kNoResources).
    SetUp guard() override;
    // Raw mode (kCannotDrive when it cannot be set) and the renderer.
    SetUp enter() override;
    Display& display() override { return *renderer_; }
    void waitForInput() override;
    void lookForTypedKeys() override;
    void giveBack() override;
    bool keepsFinalScreen() override;
    void setNoticeAtForcedEnd(const char* text, std::size_t size) override;

private:
    // The wait, for at most `timeoutMs` (-1: no deadline; the Esc timeout
    // shortens it while the decoder holds bytes).
    void waitUpTo(int timeoutMs);
    void readKeys();
    void interceptDecoded();
    void takeSignals();
    int escTimeLeftMs() const;

    int inFd_;
    int outFd_ = -1;
    bool ownOutFd_ = false;  // opened here (/dev/tty), closed here
    int wakeFd_ = -1;
    bool inputOver_ = false;
    KeyDecoder decoder_;
    std::vector<KeyPress> presses_;
    long long escStartMs_ = 0;  // when the decoder began holding bytes
    std::unique_ptr<TerminalRenderer> renderer_;
};
