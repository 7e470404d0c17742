// The Windows console host: the console's state saved and given back, its
// control events, its display, and the wait that reads the keys.
//
// The wait is one WaitForMultipleObjects over the console's input and the
// wake event that the control handler sets (console_control.h). Whatever
// input events are waiting are read at once, at most the keyboard queue's
// room of them (none while it is full, so the rest of a paste waits in the
// console's own buffer); each key event is translated (key_translate.h) and
// each press intercepted at once; a buffer-size event asks for a repaint.
// When the input cannot be read any more the input has ended. A closed
// console (the control handler's note) is given back here, and the program
// ends with status 129.
//
// The display: the terminal renderer where the console takes virtual-
// terminal sequences, else the cell display, either inside a WindowWatch
// (console_display.h).
#pragma once

#include <windows.h>

#include <memory>

#include "console/host.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_state.h"

// Whether standard input, standard output is a console (GetConsoleMode
// succeeds on it). Output elsewhere makes the program draw on CONOUT$.
bool standardInputIsConsole();
bool standardOutputIsConsole();

// Standard input and output in binary mode (no CR LF translation), for the
// headless run: the same bytes in give the same screen out.
void useBinaryStandardStreams();

class ConsoleHost : public Host {
public:
    ConsoleHost() = default;
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    // No console screen (standard output is not one and CONOUT$ cannot be
    // opened), or its state cannot be read: kCannotDrive.
    SetUp open() override;
    bool size(int& rows, int& cols) override;
    // The wake event (none: kNoResources) and the control handler (none:
    // kCannotDrive).
    SetUp guard() override;
    // The program's input mode (kCannotDrive when it cannot be set) and the
    // display.
    SetUp enter() override;
    Display& display() override { return *watch_; }
    void waitForInput() override;
    void lookForTypedKeys() override;
    void giveBack() override;
    bool keepsFinalScreen() override;

private:
    // The wait, for at most `timeoutMs` (INFINITE: no deadline).
    void waitUpTo(DWORD timeoutMs);
    void dispatch(const INPUT_RECORD& record);

    ConsoleHandles handles_;
    bool drawsOnStandardOutput_ = false;
    bool inputOver_ = false;
    std::unique_ptr<Display> display_;
    std::unique_ptr<WindowWatch> watch_;
};
