/*
 * Reads console input on a thread of its own and passes each key press to interceptKeyPress().
 * openStopEvent() has to succeed before start(), because run() waits on that event and stop() sets
 * it before joining. When the input fails, the loop reports its end once and then waits for the
 * stop event alone.
 */
#include "platform/windows/console_reader.h"

#include "console/keyboard.h"
#include "console/traps.h"
#include "platform/windows/key_translate.h"

ConsoleReader::~ConsoleReader() {
    stop();
    if (stop_) CloseHandle(stop_);
}

bool ConsoleReader::openStopEvent() {
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return stop_ != nullptr;
}

void ConsoleReader::start(HANDLE input) {
    input_ = input;
    thread_ = std::thread([this] { run(); });
}

void ConsoleReader::stop() {
    if (!thread_.joinable()) return;
    // The thread may be blocked in either of two waits: the flag and the release end the one for
    // queue room, the event ends the one on the console.
    stopping_ = true;
    releaseKeyQueueRoomWait();
    SetEvent(stop_);
    thread_.join();
}

void ConsoleReader::dispatch(const INPUT_RECORD& record) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        requestRepaint();
        return;
    }
    if (record.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    ConsoleKeyEvent event;
    event.keyDown = k.bKeyDown != FALSE;
    event.repeatCount = k.wRepeatCount;
    event.virtualKey = k.wVirtualKeyCode;
    event.scanCode = k.wVirtualScanCode;
    event.character = static_cast<char16_t>(k.uChar.UnicodeChar);
    event.controlState = k.dwControlKeyState;
    for (const KeyPress& press : translateKeyEvent(event)) interceptKeyPress(press);
}

void ConsoleReader::run() {
    const HANDLE waits[2] = {stop_, input_};
    bool inputOpen = true;
    for (;;) {
        if (inputOpen && !waitForKeyQueueRoom(stopping_)) return;
        // The stop event comes first because the lowest signalled index is returned, so a stop
        // wins over pending input.
        const DWORD which = WaitForMultipleObjects(inputOpen ? 2 : 1, waits, FALSE, INFINITE);
        if (which == WAIT_OBJECT_0) return;
        if (which == WAIT_OBJECT_0 + 1) {
            INPUT_RECORD records[64];
            DWORD n = 0;
            if (ReadConsoleInputW(input_, records, 64, &n)) {
                for (DWORD i = 0; i < n; ++i) dispatch(records[i]);
                continue;
            }
        }
        // The console cannot be read (or waited on) any more.
        if (!inputOpen) return;
        inputOpen = false;
        signalInputEnded();
    }
}
