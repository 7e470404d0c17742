// The Windows console's key events turned into the console's key presses.
//
// The console reports every key with its virtual key, its scan code, the
// character it types (UTF-16) and the modifier state, so no byte sequences
// are decoded: the event is mapped straight onto the codes the terminal
// decoder gives the same keys (platform/key_decoder.h), so both platforms
// fill the keyboard queue alike:
//
//   F1..F12, cursor and editing keys   {0, code} by key and modifier, from the
//                                      table both share (platform/key_codes.h:
//                                      Alt over Ctrl over Shift)
//   Shift+Tab {0, 15}, Ctrl+Tab {0, 148}, Alt+Tab {0, 165}
//   Enter {13, 28} (with Ctrl too), keypad Enter {13, 224}
//   keypad digits and operators        their character with the keypad's scan code
//   Alt+letter {0, the key's scan code}; Alt+1..9,0,-,= {0, 120..131}; other
//                                      Alt chords are dropped
//   Ctrl+\ (the character 28)          Ctrl+Break, as on a terminal
//   AltGr (Ctrl and Alt held) with a character: that character, unmodified
//   any other character                its code page 437 code with the key's
//                                      scan code; one outside code page 437 is dropped
//   modifier keys alone, key releases  nothing (but the release of Alt after
//                                      an Alt+keypad entry gives the character entered)
//
// A key-down with a repeat count of n is n presses.
#pragma once

#include <cstdint>
#include <vector>

#include "console/keystroke.h"

// The fields of a console key event that matter here (the values are the
// console API's own; they are checked against its header where it exists).
struct ConsoleKeyEvent {
    bool keyDown = true;
    std::uint16_t repeatCount = 1;
    std::uint16_t virtualKey = 0;
    std::uint16_t scanCode = 0;
    char16_t character = 0;          // the UTF-16 unit typed, 0 for none
    std::uint32_t controlState = 0;  // ConsoleControlState bits
};

namespace console_key {
// Modifier and key-kind bits of the control state.
constexpr std::uint32_t kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004, kLeftCtrl = 0x0008;
constexpr std::uint32_t kShift = 0x0010, kNumLock = 0x0020, kEnhanced = 0x0100;

// Virtual keys.
constexpr std::uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kMenu = 0x12, kCancel = 0x03;
constexpr std::uint16_t kEscape = 0x1B, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24;
constexpr std::uint16_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr std::uint16_t kInsert = 0x2D, kDelete = 0x2E;
constexpr std::uint16_t kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B, kSeparator = 0x6C;
constexpr std::uint16_t kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F;
constexpr std::uint16_t kF1 = 0x70, kF12 = 0x7B;
}  // namespace console_key

// The presses one key event stands for (none, one, or its repeat count).
std::vector<KeyPress> translateKeyEvent(const ConsoleKeyEvent& event);
