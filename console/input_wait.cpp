#include "console/input_wait.h"

#include "console/display.h"
#include "console/host.h"
#include "console/keyboard.h"
#include "console/supplied_keys.h"

namespace {

Host* host = nullptr;
bool endOfInput = false;
bool repaintWanted = false;

// A replayed key costs microseconds, a look at the terminal a system call:
// one look every so many keys keeps a long replay fast and Ctrl+Break
// heard within a millisecond or so.
constexpr int kSuppliedKeysBetweenLooks = 256;
int suppliedSinceLook = 0;

}  // namespace

void setHost(Host* h) { host = h; }

bool waitForKeyboard(const std::function<bool()>& ready) {
    for (;;) {
        if (repaintWanted) {
            repaintWanted = false;
            repaintScreen();
        }
        if (ready()) return true;
        if (endOfInput) return false;
        if (!host) {
            endOfInput = true;
            return false;
        }
        // The frame boundary: flush, then wait.
        flushDisplay();
        host->waitForInput(kNoDeadline);
    }
}

void lookForTypedKeysDuringReplay() {
    if (!host || !keystrokeSupplied()) return;
    if (++suppliedSinceLook < kSuppliedKeysBetweenLooks) return;
    suppliedSinceLook = 0;
    host->lookForTypedKeys();
}

void signalInputEnded() { endOfInput = true; }
bool inputEnded() { return endOfInput; }
void requestRepaint() { repaintWanted = true; }

void resetKeyboard() {
    discardQueuedKeystrokes();
    discardSuppliedKeystrokes();
    emptyOneKeyBuffer();
    endOfInput = false;
    repaintWanted = false;
    suppliedSinceLook = 0;
}
