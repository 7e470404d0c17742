// The platform seam: what a host does for the console. A host is what the
// program runs on: a terminal (platform/terminal/), the Windows console
// (platform/windows/), a script on standard input (platform/headless/), a
// web page (platform/browser/, built by its own web.cmake).
//
// Adding a host: make a folder platform/NAME/ with a class that derives from
// Host and fills in every function below, and give it to runAsAsked()
// (app/program_run.h) from the entry point of its build; the build picks the
// folder's files (CMakeLists.txt). The runner calls the set-up steps in their order,
// hands display() to the console it makes for the run, runs the program, and
// gives the screen back; in between, the console calls only waitForInput()
// and lookForTypedKeys(), both on the calculator's thread. A host whose wait
// cannot block (a web page) makes waitForInput() the one call that yields to
// its event loop. What the platform already has for a host to use:
// the key decoder (bytes a terminal sends to key presses), the terminal
// renderer (ECMA-48 frames), the code page 437 glyphs and writeAll.
#pragma once

#include <cstddef>

#include "console/display.h"

class Host {
public:
    virtual ~Host() = default;

    // --- set-up, in this order (the runner calls them) ---
    enum class SetUp {
        kDone,
        kCannotDrive,  // no screen to draw on, or its modes cannot be read or set
        kNoResources,  // what the host needs at start cannot be had
        kToldWhy,      // it cannot start, and has said why on standard error
    };
    // Finds the screen and saves its state; changes nothing yet.
    virtual SetUp open() = 0;
    // The size of the screen in rows and columns; false when it cannot be told.
    virtual bool size(int& rows, int& cols) = 0;
    // Puts in place the handlers that give the screen back on every way out.
    virtual SetUp guard() = 0;
    // Takes the screen over (raw mode, the program's console modes) and makes
    // the display. The run's console is current through all of set-up, so
    // a host binds its display and its handlers to that console's screen
    // model (theScreen(), console/console_state.h), which lives as long as
    // the run.
    virtual SetUp enter() = 0;

    // --- while the program runs ---
    // Where the console's frames are shown (asked by the runner, once set-up
    // is done).
    virtual Display& display() = 0;
    // Waits until input comes, and hands over what came, all that can be read now: key
    // presses through interceptKeyPress (console/traps.h), none while the
    // keyboard queue is full (console/keyboard.h); a resize or a resume as
    // requestRepaint(); the end of the input as signalInputEnded() (both
    // console/input_wait.h). It also wakes when the display can take output
    // it holds back. It may return with nothing handed over; the console's
    // wait then looks and waits again.
    virtual void waitForInput() = 0;
    // Takes what a person has typed by now, without waiting, so that
    // Ctrl+Break and F10 are heard during a long replay of answers (the
    // console calls it every so many replayed keys). Hosts whose keys are a
    // script, read only when the program needs one, or whose wait yields to a
    // page, leave it as it is: nothing.
    virtual void lookForTypedKeys() {}

    // --- the end ---
    // Gives the screen back as it was found. Safe to call when set-up
    // stopped half way, and more than once.
    virtual void giveBack() = 0;
    // Whether the final screen should be written to standard output as a
    // script run writes it (output that is not the screen drawn on).
    virtual bool keepsFinalScreen() { return false; }
    // A text to write to standard error should the program be ended from
    // outside before it can tell it itself (nullptr: none). The text stays
    // alive while set.
    virtual void setNoticeAtForcedEnd(const char* text, std::size_t size) {
        (void)text;
        (void)size;
    }
};
