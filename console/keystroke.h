// Keystrokes as the console sees them: a character code and a scan code.
//
// An ordinary key has a character code other than 0; an extended key (cursor
// keys, Home, End, Insert, Delete, Page Up/Down, function keys) has character
// code 0 and is told apart by its scan code. A key press also carries the
// physical key (its unmodified scan code) and the modifiers held, which is
// what the key interception decides traps and Ctrl+Break on.
#pragma once

#include <cstdint>

struct Keystroke {
    std::uint8_t ch = 0;    // character code, 0 for an extended key
    std::uint8_t scan = 0;  // scan code (for modified function keys, the code of the combination)
    bool operator==(const Keystroke&) const = default;
};

enum KeyModifier : std::uint8_t { kModShift = 1, kModAlt = 2, kModCtrl = 4 };

struct KeyPress {
    Keystroke key;              // what reaches the keyboard queue when nothing intercepts it
    std::uint8_t position = 0;  // scan code of the physical key, whatever modifiers are held
    std::uint8_t mods = 0;      // KeyModifier bits
    bool operator==(const KeyPress&) const = default;
};

// Scan codes of the physical keys the console and the decoder care about.
namespace scan {
constexpr std::uint8_t kEsc = 1, kBackspace = 14, kTab = 15, kEnter = 28;
constexpr std::uint8_t kF1 = 59, kF10 = 68;  // F1..F10 are 59..68
constexpr std::uint8_t kBreak = 70;          // Pause/Break; with Ctrl alone it is Ctrl+Break
constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77;
constexpr std::uint8_t kCentre = 76;  // keypad 5
constexpr std::uint8_t kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
constexpr std::uint8_t kF11 = 87, kF12 = 88;
}  // namespace scan
