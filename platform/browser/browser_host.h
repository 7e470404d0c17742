// The browser host: the program compiled to WebAssembly in a page
// (scripts/build-web writes build/web/pipehead.html, with page.html and
// page.js of this folder around it).
//
// The page cannot block, so the one wait of the program, for a key, is the
// place where the WebAssembly stack is put aside (Asyncify) until the page
// has a key event for it; everything else runs as on any other host, on the
// one thread the page has.
//
//   keys     page.js takes keydown, composed text and pastes, and hands each
//            as the fields of a Windows console key event (the virtual key is
//            KeyboardEvent.keyCode, the scan code comes from the key's code);
//            the Windows console's table turns it into key presses, which go
//            through the interception when the wait takes them, one at a time
//   display  at each flush, when no key event is waiting (keys typed ahead
//            or pasted are worked through without drawing), the model's cells
//            go to page.js, which redraws the rows that changed
//   busy     keys that wait (a paste) and a replay of answers are worked
//            through in turns of a few milliseconds, each ended by handing
//            the thread to the page, which then hears keys (and paints the
//            model, shown to it every few turns); Ctrl+Break, and F10 where
//            its trap is set, are intercepted when pressed, ahead of the
//            keys that wait
//   the end  the page shows the last screen, the exit status and "Start
//            again", which runs the program anew in the same page; "Load
//            answers…" does so replaying a file, ending a run that is on
//   around   page.js sizes the 80x25 grid to the window itself (a zoom keeps
//            its CSS size) and leaves the browser the keys the program has no
//            use for (copy with a selection, find, print, Tab out of an empty
//            entry...)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/display.h"
#include "console/host.h"

// Shows the model in the page at each flush when no key event waits.
class BrowserDisplay : public Display {
public:
    void present(const Screen& screen) override { model_ = &screen; }
    void repaint(const Screen& screen) override { flush(screen); }
    void flush(const Screen& screen) override;
    // The last screen of a run is shown whatever waits.
    void finish(const Screen& screen) override;
    // The screen as last shown.
    const Screen& shown() const { return shown_; }
    // The model as it stands, whatever waits (before the page has a turn).
    void showNow() {
        if (model_) finish(*model_);
    }

private:
    const Screen* model_ = nullptr;  // the run's model, as last presented
    Screen shown_;
    std::uint8_t cells_[kScreenRows * kScreenCols * 2];  // (character, attribute) of each cell, as page.js takes them
};

// The page as a host: nothing to set up or give back; the wait takes the
// page's key events, suspending the program while there is none. When the
// user abandons the run ("Load answers…" while it runs), the wait ends the
// program there.
class BrowserHost : public Host {
public:
    SetUp open() override { return SetUp::kDone; }
    bool size(int&, int&) override { return false; }  // the page draws the 80x25 grid itself
    SetUp guard() override { return SetUp::kDone; }
    SetUp enter() override { return SetUp::kDone; }
    Display& display() override { return display_; }
    void waitForInput() override;
    // The page's turn, when one is due, during a replay.
    void lookForTypedKeys() override { yieldWhenDue(); }
    void giveBack() override {}
    const Screen& shownScreen() const { return display_.shown(); }

private:
    // Hands the thread to the page once the program has kept it kTurnMs
    // since the page last had it, after showing the model when it was last
    // shown kShowMs ago (a browser's drawing is dearer than a turn); true
    // when it did. Ends the program there when the user has abandoned the
    // run meanwhile.
    bool yieldWhenDue();

    static constexpr double kTurnMs = 8, kShowMs = 40;
    BrowserDisplay display_;
    double lastTurn_ = 0;   // emscripten_get_now() when the page last had the thread
    double lastShown_ = 0;  // and when a turn last showed the model
};

// The one page of the process.
BrowserHost& thePage();

// The cells of `screen` into `out` (kPackedCellsSize bytes) as the page
// reads them, row by row: the character code, then the colours (foreground
// in bits 0-3, background in 4-6, blink in 7).
constexpr std::size_t kPackedCellsSize = kScreenRows * kScreenCols * 2;
void packCells(const Screen& screen, std::uint8_t* out);

// Tells the page that the program ended with `status` (unless the user
// abandoned the run for a new one), then suspends until the user asks for a
// new run. The path of the answers that run replays (the file the page
// loaded, under its own name), or empty.
std::string waitForNextRun(int status);
