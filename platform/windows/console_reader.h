// The keyboard reader thread of the Windows console.
//
// It blocks in WaitForMultipleObjects on the console input and a stop event
// (no timeout, no polling), and before each read in waitForKeyQueueRoom
// while the keyboard queue is full, so the rest of a paste waits in the
// console's own input buffer. Each key event read is translated
// (key_translate.h) and each press goes through interceptKeyPress at once;
// a buffer-size event asks for a repaint. When the input cannot be read any
// more the input has ended, and the thread waits only for the stop event.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

class ConsoleReader {
public:
    ConsoleReader() = default;
    ConsoleReader(const ConsoleReader&) = delete;
    ConsoleReader& operator=(const ConsoleReader&) = delete;
    ~ConsoleReader();

    // Makes the stop event. False when none can be had.
    bool openStopEvent();
    // Starts reading `input` on a thread of its own. Throws
    // std::system_error when no thread can be had.
    void start(HANDLE input);
    // Asks the thread to stop and waits for it.
    void stop();

private:
    void run();
    void dispatch(const INPUT_RECORD& record);

    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE stop_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
