// Function-key traps and the key interception, on the current console.
//
// The interception runs where a host's wait reads key presses, on the
// calculator's thread, which also arms traps and runs their handlers inside
// pollEvents; eventPending is recomputed whenever a mark changes. pollEvents
// itself, inlined at every call site, tests only that flag when nothing is
// pending. Only the break request is also set from another thread (the
// Windows console's control handler), so it alone is atomic.
#include "console/traps.h"

#include <array>

#include "console/console.h"
#include "console/float_fault.h"
#include "console/keyboard.h"

namespace {
// Bound keys by key number; 15..29 are accepted but no key is bound to them.
constexpr std::uint8_t scanOfKeyNumber(int keyNumber) {
    if (keyNumber >= 1 && keyNumber <= 10) return static_cast<std::uint8_t>(scan::kF1 + keyNumber - 1);
    switch (keyNumber) {
        case 11: return scan::kUp;
        case 12: return scan::kLeft;
        case 13: return scan::kRight;
        case 14: return scan::kDown;
        case 30: return scan::kF11;
        case 31: return scan::kF12;
        default: return 0;
    }
}

// The order in which one poll looks for a pending trap.
constexpr std::array<int, kTrapCount> kPollOrder = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 30, 31,
                                                    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

void recomputeEventPending(Console& c) {
    bool any = false;
    for (int k = 1; k <= kTrapCount; ++k) any = any || (c.traps[k].armed && c.traps[k].pending);
    c.eventPending = any;
}

int keyNumberOfScan(std::uint8_t scanCode) {
    for (int k = 1; k <= kTrapCount; ++k)
        if (scanOfKeyNumber(k) != 0 && scanOfKeyNumber(k) == scanCode) return k;
    return 0;
}

bool validKeyNumber(int keyNumber) { return keyNumber >= 1 && keyNumber <= kTrapCount; }

// Marks the trap of a press pending when it is armed or held; true when the
// press is consumed.
bool markTrap(Console& c, const KeyPress& press) {
    if (press.key.ch != 0) return false;
    const int k = keyNumberOfScan(press.position);
    if (k == 0) return false;
    KeyTrap& t = c.traps[k];
    if (!t.armed && !t.held) return false;
    t.pending = true;
    recomputeEventPending(c);
    return true;
}

}  // namespace

void interceptKeyPress(const KeyPress& press) {
    Console& c = console();
    if (!c.intercepting) {
        queueKeystroke(press.key);
        return;
    }
    if (press.position == scan::kBreak && press.mods == kModCtrl) {
        requestBreak();
        return;
    }
    if (markTrap(c, press)) return;
    queueKeystroke(press.key);
}

void requestBreak() {
    if (Console* c = currentConsole.load()) c->breakRequest.store(true);
}
bool breakRequested() { return console().breakRequest.load(); }
bool takeBreakRequest() { return console().breakRequest.exchange(false); }

bool trapReadyToRun() {
    const Console& c = console();
    if (!c.eventPending) return false;
    for (int k = 1; k <= kTrapCount; ++k)
        if (c.traps[k].armed && c.traps[k].pending && c.traps[k].handler) return true;
    return false;
}
void stopIntercepting() { console().intercepting = false; }

void clearTraps() {
    Console& c = console();
    c.traps.fill(KeyTrap{});
    c.eventPending = false;
    c.breakRequest.store(false);
}

// A key number outside 1..31 is refused with error 5, nothing changed.
void trapFunctionKey(int keyNumber, TrapHandler handler) {
    if (!validKeyNumber(keyNumber)) runError(kFaultInvalid);
    console().traps[keyNumber].handler = handler;
}

// Kept unarmed while its handler runs.
void enableFunctionKey(int keyNumber) {
    if (!validKeyNumber(keyNumber)) runError(kFaultInvalid);
    Console& c = console();
    if (c.traps[keyNumber].held) return;
    c.traps[keyNumber].armed = true;
    recomputeEventPending(c);
}

void runPendingTrap() {
    Console& c = console();
    int chosen = 0;
    for (int k : kPollOrder) {
        KeyTrap& t = c.traps[k];
        if (t.armed && t.pending && t.handler) {
            chosen = k;
            break;
        }
    }
    if (chosen == 0) return;
    KeyTrap& t = c.traps[chosen];
    t.pending = false;
    t.armed = false;
    t.held = true;
    recomputeEventPending(c);
    t.handler();
    if (t.held) t.armed = true;
    t.held = false;
    recomputeEventPending(c);
}
