// The keyboard reader thread of a terminal.
//
// It blocks in read() on the terminal, and in poll() only while the decoder
// holds the start of a sequence (for at most the Esc timeout); an idle
// program makes no system call. Each byte read goes through the decoder, and
// each key press it completes goes through interceptKeyPress at once (a
// trapped F10 or Ctrl+Break is marked at the moment of the press, every
// other key is queued), so a typed key costs one read and the queue's
// hand-off (keyboard.h). Before each read the reader waits until the queue
// has room (kKeyQueueLimit): behind a long paste the rest waits in the
// terminal's input buffer, and its keys are intercepted when the reader
// reaches them. End of file, EIO or a hangup on the terminal signal
// the end of the input, and the terminal is not read again: the thread never
// spins on a dead terminal, and sleeps until the stop.
//
// Signals. The thread starts with every signal blocked and opens only a
// few, so every signal sent to the process (the terminating ones, the job
// control ones, resizes) is taken by another thread. It opens the faults a
// thread raises itself (SEGV, BUS, ILL, FPE, TRAP, SYS, which the kernel
// would otherwise deliver with their default action); TTIN and TTOU, so a
// read from the background stops the job as usual instead of failing with
// EIO; and SIGURG (ignored by default, unused otherwise), which gets a
// handler that does nothing, installed without SA_RESTART: stop() sends it
// to the thread to end a blocking read, poll or wait with EINTR.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/key_decoder.h"

class KeyboardReader {
public:
    KeyboardReader() = default;
    KeyboardReader(const KeyboardReader&) = delete;
    KeyboardReader& operator=(const KeyboardReader&) = delete;
    ~KeyboardReader();

    // Starts reading `ttyFd` on a thread of its own. Throws std::system_error
    // when no thread can be had. The calling thread (the calculator's) and the
    // reader are held on the CPU the caller runs on: they take turns, and a
    // wake-up within one CPU is much cheaper than one sent to another.
    void start(int ttyFd);
    // Asks the thread to stop and waits for it; nothing is read after it
    // returns.
    void stop();

private:
    void run();
    bool readOnce();
    bool waitForTheRestOfASequence();
    void decodeAndIntercept(const std::uint8_t* bytes, std::size_t count);
    void flushDecoder();
    void interceptDecoded();
    void endOfInput();
    void interruptUntilFinished();

    int tty_ = -1;
    KeyDecoder decoder_;
    std::vector<KeyPress> presses_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
