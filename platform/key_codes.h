// The codes an extended key reaches the keyboard queue with, for each
// modifier: one table for every host, so a key gives the same code from a
// terminal (platform/key_decoder) and from the Windows console
// (platform/windows/key_translate).
//
//   cursor and editing keys  their own scan code with any modifier
//   F1..F10   {0, 59..68}, Shift 84..93, Ctrl 94..103, Alt 104..113
//   F11/F12   {0, 133/134}, Shift 135/136, Ctrl 137/138, Alt 139/140
//   Shift+Tab {0, 15}, Ctrl 148, Alt 165
//   with several modifiers the code of Alt wins over Ctrl over Shift
#pragma once

#include <cstdint>

#include "console/keystroke.h"

// The codes of one extended key: its physical position and the scan code the
// queue gets for each modifier.
struct KeyCodes {
    std::uint8_t position, plain, shift, ctrl, alt;
};

constexpr KeyCodes functionKey(int n) {  // n = 1..12
    if (n <= 10) {
        const auto p = static_cast<std::uint8_t>(scan::kF1 + n - 1);
        return {p, p, static_cast<std::uint8_t>(p + 25), static_cast<std::uint8_t>(p + 35),
                static_cast<std::uint8_t>(p + 45)};
    }
    return n == 11 ? KeyCodes{scan::kF11, 133, 135, 137, 139} : KeyCodes{scan::kF12, 134, 136, 138, 140};
}

// A cursor or editing key: the same code whatever is held.
constexpr KeyCodes cursorKey(std::uint8_t s) { return {s, s, s, s, s}; }

// Tab with a modifier (Shift+Tab is the back tab).
inline constexpr KeyCodes kModifiedTab{scan::kTab, 15, 15, 148, 165};

// The press of an extended key with `mods` held.
constexpr KeyPress extendedPress(const KeyCodes& k, std::uint8_t mods) {
    const std::uint8_t code = (mods & kModAlt)     ? k.alt
                              : (mods & kModCtrl)  ? k.ctrl
                              : (mods & kModShift) ? k.shift
                                                   : k.plain;
    return KeyPress{Keystroke{0, code}, k.position, mods};
}
