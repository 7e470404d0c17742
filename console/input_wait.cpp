#include "console/input_wait.h"

#include "console/console_state.h"
#include "console/display.h"
#include "console/host.h"
#include "console/supplied_keys.h"

namespace {

// A replayed key costs microseconds, a look at the terminal a system call:
// one look every so many keys keeps a long replay fast and Ctrl+Break
// heard within a millisecond or so.
constexpr int kSuppliedKeysBetweenLooks = 256;

}  // namespace

bool waitForKeyboard(const std::function<bool()>& ready) {
    Console& c = console();
    for (;;) {
        if (c.repaintWanted) {
            c.repaintWanted = false;
            repaintScreen();
        }
        if (ready()) return true;
        if (c.endOfInput) return false;
        if (!c.host) {
            c.endOfInput = true;
            return false;
        }
        // The frame boundary: flush, then wait.
        flushDisplay();
        c.host->waitForInput();
    }
}

void lookForTypedKeysDuringReplay() {
    Console& c = console();
    if (!c.host || !keystrokeSupplied()) return;
    if (++c.suppliedSinceLook < kSuppliedKeysBetweenLooks) return;
    c.suppliedSinceLook = 0;
    c.host->lookForTypedKeys();
}

void signalInputEnded() { console().endOfInput = true; }
bool inputEnded() { return console().endOfInput; }
void requestRepaint() { console().repaintWanted = true; }
