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
//   the end  the page shows the last screen, the exit status and "Start
//            again", which runs the program anew in the same page; "Load
//            answers…" does so replaying a file, ending a run that is on
//   around   page.js sizes the 80x25 grid to the window itself (a zoom keeps
//            its CSS size) and leaves the browser the keys the program has no
//            use for (copy with a selection, find, print, Tab out of an empty
//            entry...)
#pragma once

#include <cstdint>
#include <string>

#include "console/display.h"
#include "console/host.h"

// Shows the model in the page at each flush when no key event waits.
class BrowserDisplay : public Display {
public:
    void present(const Screen&) override {}
    void repaint(const Screen& screen) override { flush(screen); }
    void flush(const Screen& screen) override;
    // The last screen of a run is shown whatever waits.
    void finish(const Screen& screen) override;
    // The screen as last shown.
    const Screen& shown() const { return shown_; }

private:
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
    void giveBack() override {}
    const Screen& shownScreen() const { return display_.shown(); }

private:
    BrowserDisplay display_;
};

// The one page of the process.
BrowserHost& thePage();

// Tells the page that the program ended with `status` (unless the user
// abandoned the run for a new one), then suspends until the user asks for a
// new run. The path of the answers that run replays (the file the page
// loaded, under its own name), or empty.
std::string waitForNextRun(int status);
