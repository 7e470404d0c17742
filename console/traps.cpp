// Function-key traps and the key interception.
//
// The interception runs where a host's wait reads key presses, on the
// calculator's thread, which also arms traps and runs their handlers inside
// pollEvents; eventPending is recomputed whenever a mark changes. pollEvents
// itself, inlined at every call site, tests only that atomic when nothing is
// pending.
#include "console/traps.h"

#include <array>
#include <atomic>

#include "console/console.h"
#include "console/keyboard.h"

// Set exactly when some trap is both armed and pending; recomputed whenever
// a mark changes.
std::atomic<bool> eventPending{false};

namespace {

struct KeyTrap {
    TrapHandler handler = nullptr;
    bool armed = false;
    bool held = false;     // its handler is running
    bool pending = false;  // a press has come and not yet been handled
};

constexpr int kTrapCount = 31;  // key numbers 1..31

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

std::array<KeyTrap, kTrapCount + 1> traps;  // [keyNumber]
// Also set from outside the calculator's thread (the Windows console's
// Ctrl+Break handler).
std::atomic<bool> breakRequest{false};
bool intercepting = true;

void recomputeEventPending() {
    bool any = false;
    for (int k = 1; k <= kTrapCount; ++k) any = any || (traps[k].armed && traps[k].pending);
    eventPending.store(any);
}

int keyNumberOfScan(std::uint8_t scanCode) {
    for (int k = 1; k <= kTrapCount; ++k)
        if (scanOfKeyNumber(k) != 0 && scanOfKeyNumber(k) == scanCode) return k;
    return 0;
}

bool validKeyNumber(int keyNumber) { return keyNumber >= 1 && keyNumber <= kTrapCount; }

// The key number of a press whose trap is armed or held, or 0.
int trappedKeyNumber(const KeyPress& press) {
    if (press.key.ch != 0) return 0;
    const int k = keyNumberOfScan(press.position);
    return k != 0 && (traps[k].armed || traps[k].held) ? k : 0;
}

bool isCtrlBreak(const KeyPress& press) { return press.position == scan::kBreak && press.mods == kModCtrl; }

// Marks the trap of a press pending when it is armed or held; true when the
// press is consumed.
bool markTrap(const KeyPress& press) {
    const int k = trappedKeyNumber(press);
    if (k == 0) return false;
    traps[k].pending = true;
    recomputeEventPending();
    return true;
}

}  // namespace

void interceptKeyPress(const KeyPress& press) {
    if (!intercepting) {
        queueKeystroke(press.key);
        return;
    }
    if (isCtrlBreak(press)) {
        requestBreak();
        return;
    }
    if (markTrap(press)) return;
    queueKeystroke(press.key);
}

bool interceptionConsumes(const KeyPress& press) {
    return intercepting && (isCtrlBreak(press) || trappedKeyNumber(press) != 0);
}

void requestBreak() { breakRequest.store(true); }
bool breakRequested() { return breakRequest.load(); }
bool takeBreakRequest() { return breakRequest.exchange(false); }

bool trapReadyToRun() {
    if (!eventPending.load()) return false;
    for (int k = 1; k <= kTrapCount; ++k)
        if (traps[k].armed && traps[k].pending && traps[k].handler) return true;
    return false;
}
void stopIntercepting() { intercepting = false; }

void resetTraps() {
    traps.fill(KeyTrap{});
    eventPending.store(false);
    breakRequest.store(false);
    intercepting = true;
}

bool setTrapHandler(int keyNumber, TrapHandler handler) {
    if (!validKeyNumber(keyNumber)) return false;
    traps[keyNumber].handler = handler;
    return true;
}

bool armTrap(int keyNumber) {
    if (!validKeyNumber(keyNumber)) return false;
    if (traps[keyNumber].held) return true;
    traps[keyNumber].armed = true;
    recomputeEventPending();
    return true;
}

void runPendingTrap() {
    int chosen = 0;
    for (int k : kPollOrder) {
        KeyTrap& t = traps[k];
        if (t.armed && t.pending && t.handler) {
            chosen = k;
            break;
        }
    }
    if (chosen == 0) return;
    KeyTrap& t = traps[chosen];
    t.pending = false;
    t.armed = false;
    t.held = true;
    recomputeEventPending();
    t.handler();
    if (t.held) t.armed = true;
    t.held = false;
    recomputeEventPending();
}
