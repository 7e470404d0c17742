// The keyboard reader thread of a terminal.
//
// It blocks in poll() on the terminal and on a wake pipe, with no timeout
// except the Esc timeout while the decoder holds the start of a sequence; an
// idle program makes no system call. Each byte read goes through the decoder,
// and each key press it completes goes through interceptKeyPress at once (a
// trapped F10 or Ctrl+Break is marked at the moment of the press, every other
// key is queued). End of file, EIO or a hangup on the terminal signal the
// end of the input, and the terminal is not looked at again: the thread
// never spins on a dead terminal, and waits for the request to stop.
//
// The wake pipe carries single bytes: a repaint request from a signal
// handler (resize, resume), turned into requestRepaint() so the repaint runs
// on the calculator's thread even while it waits for a key, and the request
// to stop.
#pragma once

#include <thread>

class KeyboardReader {
public:
    KeyboardReader() = default;
    KeyboardReader(const KeyboardReader&) = delete;
    KeyboardReader& operator=(const KeyboardReader&) = delete;
    ~KeyboardReader();

    // Makes the wake pipe (non-blocking, close-on-exec). False when no
    // descriptor can be had.
    bool openWakePipe();
    // The write end, for the signal handlers.
    int wakeFd() const { return wake_[1]; }

    // Starts reading `ttyFd` on a thread of its own. Throws std::system_error
    // when no thread can be had.
    void start(int ttyFd);
    // Asks the thread to stop and waits for it.
    void stop();

private:
    void run();

    int tty_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};
