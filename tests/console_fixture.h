// The real console over an in-memory display and a scripted keyboard.
//
// Every case starts from a console of its own, just made and started: blank
// screen model, no traps, empty queues; freshConsole() makes another. Keys are typed into a script; the console's waits
// take them one at a time through the same interception a terminal's keys
// go through, and the end of the script is the end of the input (which ends
// the program like F10 when a key is awaited).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "calc/run_observer.h"
#include "console/console.h"
#include "console/console_state.h"
#include "console/display.h"
#include "console/input_wait.h"
#include "console/keyboard.h"
#include "console/keystroke.h"
#include "console/screen.h"
#include "console/traps.h"
#include "tests/feeder_host.h"

class MemoryDisplay : public Display {
public:
    void present(const Screen&) override { ++presents; }
    void repaint(const Screen& screen) override {
        ++repaints;
        present(screen);
    }
    int presents = 0;
    std::atomic<int> repaints{0};  // also looked at by a test's other thread
};

// Whether a trap is armed and pending (what the inlined poll looks at).
inline bool eventIsPending() { return console().eventPending; }

// Key presses as a terminal would decode them.
namespace keys {
inline KeyPress ch(std::uint8_t c) { return KeyPress{Keystroke{c, 0}, 0, 0}; }
inline KeyPress enter() { return KeyPress{Keystroke{13, scan::kEnter}, scan::kEnter, 0}; }
inline KeyPress backspace() { return KeyPress{Keystroke{8, scan::kBackspace}, scan::kBackspace, 0}; }
inline KeyPress esc() { return KeyPress{Keystroke{27, scan::kEsc}, scan::kEsc, 0}; }
inline KeyPress extended(std::uint8_t scanCode, std::uint8_t mods = 0) {
    return KeyPress{Keystroke{0, scanCode}, scanCode, mods};
}
inline KeyPress left() { return extended(scan::kLeft); }
inline KeyPress right() { return extended(scan::kRight); }
inline KeyPress del() { return extended(scan::kDelete); }
// F10 with modifiers: the physical key stays F10, the code is the combination's.
inline KeyPress f10(std::uint8_t mods = 0) {
    std::uint8_t code = scan::kF10;
    if (mods & kModShift) code = 93;
    if (mods & kModCtrl) code = 103;
    if (mods & kModAlt) code = 113;
    return KeyPress{Keystroke{0, code}, scan::kF10, mods};
}
inline KeyPress ctrlBreak() { return KeyPress{Keystroke{0, 0}, scan::kBreak, kModCtrl}; }
}  // namespace keys

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_.feeder = [this] { return feedOne(); };
        freshConsole();
    }
    void TearDown() override {
        current_.reset();
        console_.reset();
    }

    // A console just made, over the script's host and the in-memory display,
    // made current and started; the one before it is gone.
    void freshConsole() {
        current_.reset();
        console_.reset();
        console_.emplace(&host_, &display_, &listeners_, runStateReset_);
        current_.emplace(*console_);
        initConsole();
    }

    // The fixture's console shows on `display` from now on (nullptr: nowhere).
    void setDisplay(Display* display) { console().display = display; }
    // The script's host asks `feeder` for the keys from now on.
    void setKeyFeeder(std::function<bool()> feeder) { host_.feeder = std::move(feeder); }

    // Typing: each byte is a key; '\r' is Enter, '\b' Backspace, '\x1b' Esc.
    void type(std::string_view text) {
        for (unsigned char c : text) {
            if (c == '\r')
                press(keys::enter());
            else if (c == '\b')
                press(keys::backspace());
            else if (c == 0x1b)
                press(keys::esc());
            else
                press(keys::ch(c));
        }
    }
    // A line of text followed by Enter.
    void line(std::string_view text) {
        type(text);
        press(keys::enter());
    }
    void press(const KeyPress& p) { script_.push_back(p); }
    std::size_t keysLeft() const { return script_.size(); }

    // Runs `body` until the program ends; returns the exit status, or -1
    // when the body returned without the program ending.
    int runToEnd(const std::function<void()>& body) {
        try {
            body();
        } catch (const ProgramEnd& end) {
            return end.status;
        }
        return -1;
    }

    // The 80 characters of a row.
    static std::string rowText(int row) {
        std::string s;
        for (int c = 1; c <= kScreenCols; ++c) s += static_cast<char>(theScreen().at(row, c).ch);
        return s;
    }
    // The row with its trailing blanks removed.
    static std::string trimmedRow(int row) {
        std::string s = rowText(row);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    static std::string textAt(int row, int col, int length) { return rowText(row).substr(col - 1, length); }
    static int fgAt(int row, int col) { return theScreen().at(row, col).attr.fg; }
    static int cursorRow() { return theScreen().row; }
    static int cursorCol() { return theScreen().col; }

    MemoryDisplay display_;
    FeederHost host_;
    // Who listens to the run: a test adds its own listeners.
    RunListeners listeners_{};
    void (*runStateReset_)() = nullptr;  // the calculator's tests reset their record
    std::optional<Console> console_;
    std::optional<CurrentConsole> current_;

private:
    bool feedOne() {
        if (script_.empty()) return false;
        const KeyPress p = script_.front();
        script_.pop_front();
        interceptKeyPress(p);
        return true;
    }
    std::deque<KeyPress> script_;
};
