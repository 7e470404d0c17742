// The console of one run: every piece of state the console operations work
// on, in one object that the runner makes for the run and drops at its end
// (a test, a fuzz target or a benchmark makes its own). A second run starts
// from a fresh console by construction; nothing is reset by hand.
//
// The operations (console/console.h) act on the current console, the one a
// CurrentConsole scope has made current for the run's length. Only the
// console's own files touch the members; a test may set `host` and
// `display` of its own console.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "console/console_observer.h"
#include "console/keystroke.h"
#include "console/screen.h"

class Display;
class Host;

using TrapHandler = void (*)();

// A trappable key number's trap.
struct KeyTrap {
    TrapHandler handler = nullptr;
    bool armed = false;
    bool held = false;     // its handler is running
    bool pending = false;  // a press has come and not yet been handled
};
inline constexpr int kTrapCount = 31;  // key numbers 1..31

// The console's one entry line, reused by every entry.
struct EntryLine {
    static constexpr std::size_t kCapacity = 255;
    char chars[kCapacity];
    std::size_t length = 0;
    bool editing = false;  // between the prompt and its Enter
    std::string_view text() const { return std::string_view(chars, length); }
};

class Console {
public:
    // Works through `host` (its wait; nullptr: the input has ended at the
    // first wait) and shows the screen on `display` (nullptr: nowhere),
    // tells `observer` (nullptr: no one) what a run's listeners hear, and
    // resets the calculator's record with `resetRunState` in clearAndRestart
    // and at start-up (nullptr: there is none).
    explicit Console(Host* host = nullptr, Display* display = nullptr, ConsoleObserver* observer = nullptr,
                     void (*resetRunState)() = nullptr)
        : host(host), display(display), observer(observer), resetRunState(resetRunState) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // --- the screen model (console/screen.h) ---
    Screen screen;

    // --- keys (console/keyboard.h, console/supplied_keys.h) ---
    std::deque<Keystroke> queue;  // the keyboard queue
    std::optional<Keystroke> oneKey;
    std::deque<Keystroke> supplied;  // a replayed answer's keys
    int suppliedSinceLook = 0;       // replayed keys since the last look at the keyboard

    // --- traps and the break request (console/traps.h) ---
    std::array<KeyTrap, kTrapCount + 1> traps;  // [keyNumber]
    bool eventPending = false;                  // some trap is armed and pending
    // Also set from outside the calculator's thread: the Windows console's
    // control handler, through requestBreak().
    std::atomic<bool> breakRequest{false};
    bool breakHonoured = false;  // the program ended at a Ctrl+Break
    bool intercepting = true;

    // --- the wait (console/input_wait.h) ---
    bool endOfInput = false;
    bool repaintWanted = false;

    // --- program control and line entry ---
    int floatFault = 0;    // the pending arithmetic fault (console/float_fault.h)
    int stepPosition = 0;  // the calculator's current step
    EntryLine entryLine;

    // --- what it works through ---
    Host* host;
    Display* display;
    ConsoleObserver* const observer;
    void (*const resetRunState)();
};

// The current console. One atomic pointer, so that the Windows console's
// control handler, on a thread of its own, reaches the current break
// request; the calculator's thread loads it relaxed (a plain load).
extern std::atomic<Console*> currentConsole;
inline Console& console() { return *currentConsole.load(std::memory_order_relaxed); }
inline Screen& theScreen() { return console().screen; }

// Makes a console current for the scope's length; the one before it is
// current again afterwards.
class CurrentConsole {
public:
    explicit CurrentConsole(Console& c) : previous_(currentConsole.exchange(&c)) {}
    ~CurrentConsole() { currentConsole.store(previous_); }
    CurrentConsole(const CurrentConsole&) = delete;
    CurrentConsole& operator=(const CurrentConsole&) = delete;

private:
    Console* previous_;
};
