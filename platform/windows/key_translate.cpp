#include "platform/windows/key_translate.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/key_codes.h"

#ifdef _WIN32
#include <windows.h>
// Our constants are the console API's values.
static_assert(console_key::kRightAlt == RIGHT_ALT_PRESSED && console_key::kLeftAlt == LEFT_ALT_PRESSED);
static_assert(console_key::kRightCtrl == RIGHT_CTRL_PRESSED && console_key::kLeftCtrl == LEFT_CTRL_PRESSED);
static_assert(console_key::kShift == SHIFT_PRESSED && console_key::kNumLock == NUMLOCK_ON);
static_assert(console_key::kEnhanced == ENHANCED_KEY);
static_assert(console_key::kBack == VK_BACK && console_key::kTab == VK_TAB && console_key::kReturn == VK_RETURN);
static_assert(console_key::kMenu == VK_MENU && console_key::kCancel == VK_CANCEL && console_key::kEscape == VK_ESCAPE);
static_assert(console_key::kPrior == VK_PRIOR && console_key::kNext == VK_NEXT && console_key::kEnd == VK_END);
static_assert(console_key::kHome == VK_HOME && console_key::kLeft == VK_LEFT && console_key::kUp == VK_UP);
static_assert(console_key::kRight == VK_RIGHT && console_key::kDown == VK_DOWN);
static_assert(console_key::kInsert == VK_INSERT && console_key::kDelete == VK_DELETE);
static_assert(console_key::kNumpad0 == VK_NUMPAD0 && console_key::kMultiply == VK_MULTIPLY);
static_assert(console_key::kAdd == VK_ADD && console_key::kSeparator == VK_SEPARATOR);
static_assert(console_key::kSubtract == VK_SUBTRACT && console_key::kDecimal == VK_DECIMAL);
static_assert(console_key::kDivide == VK_DIVIDE && console_key::kF1 == VK_F1 && console_key::kF12 == VK_F12);
#endif

namespace {

using namespace console_key;

std::optional<std::uint8_t> cursorScan(std::uint16_t vk) {
    switch (vk) {
        case kUp: return scan::kUp;
        case kDown: return scan::kDown;
        case kLeft: return scan::kLeft;
        case kRight: return scan::kRight;
        case kHome: return scan::kHome;
        case kEnd: return scan::kEnd;
        case kPrior: return scan::kPageUp;
        case kNext: return scan::kPageDown;
        case kInsert: return scan::kInsert;
        case kDelete: return scan::kDelete;
        default: return std::nullopt;
    }
}

std::uint8_t modsOf(std::uint32_t state) {
    std::uint8_t mods = 0;
    if (state & kShift) mods |= kModShift;
    if (state & (kLeftCtrl | kRightCtrl)) mods |= kModCtrl;
    if (state & (kLeftAlt | kRightAlt)) mods |= kModAlt;
    return mods;
}

KeyPress ordinary(std::uint8_t ch, std::uint8_t scanCode, std::uint8_t mods) {
    return KeyPress{Keystroke{ch, scanCode}, scanCode, mods};
}

const KeyPress kCtrlBreak{Keystroke{0, 0}, scan::kBreak, kModCtrl};

// The keypad's keys that type a character, by virtual key (NumLock on).
bool isKeypadCharacter(std::uint16_t vk) {
    return (vk >= kNumpad0 && vk <= kNumpad0 + 9) || vk == kMultiply || vk == kAdd || vk == kSeparator ||
           vk == kSubtract || vk == kDecimal || vk == kDivide;
}

// Alt with a key of the main block: letters keep their scan code, the top
// row's 1..9, 0, - and = (scan codes 2..13) become 120..131.
std::optional<KeyPress> altChord(const ConsoleKeyEvent& e, std::uint8_t mods) {
    const std::uint16_t s = e.scanCode;
    const char16_t c = e.character;
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (letter) return KeyPress{Keystroke{0, static_cast<std::uint8_t>(s)}, static_cast<std::uint8_t>(s), mods};
    if (s >= 2 && s <= 13)
        return KeyPress{Keystroke{0, static_cast<std::uint8_t>(s + 118)}, static_cast<std::uint8_t>(s), mods};
    return std::nullopt;
}

// The one press a key-down stands for, if any.
std::optional<KeyPress> pressOf(const ConsoleKeyEvent& e) {
    const std::uint8_t mods = modsOf(e.controlState);
    const auto scanCode = static_cast<std::uint8_t>(e.scanCode);
    const bool ctrl = mods & kModCtrl, alt = mods & kModAlt;
    const std::uint16_t vk = e.virtualKey;

    if (vk >= kF1 && vk <= kF12) return extendedPress(functionKey(vk - kF1 + 1), mods);
    if (const auto s = cursorScan(vk)) return extendedPress(cursorKey(*s), mods);
    if (vk == kCancel) return kCtrlBreak;  // Ctrl+Break as a key record
    if (vk == kTab)
        return (mods & (kModShift | kModCtrl | kModAlt)) ? extendedPress(kModifiedTab, mods)
                                                         : ordinary(9, scan::kTab, 0);
    // Alt with Enter, Backspace or Esc has no code (as on a terminal).
    if ((vk == kReturn || vk == kBack || vk == kEscape) && alt) return std::nullopt;
    if (vk == kReturn) return (e.controlState & kEnhanced) ? ordinary(13, 224, 0) : ordinary(13, scan::kEnter, mods);
    if (vk == kBack) return ordinary(8, scan::kBackspace, mods);
    if (vk == kEscape) return ordinary(27, scan::kEsc, mods);

    const char16_t c = e.character;
    if (c == 0) return std::nullopt;         // a modifier or a key that types nothing
    if (c == 28 && ctrl) return kCtrlBreak;  // Ctrl+\, as on a terminal
    if (isKeypadCharacter(vk)) {
        const int code = cp437FromUnicode(c);
        if (code < 0) return std::nullopt;
        const std::uint8_t keypadScan = (e.controlState & kEnhanced) ? 224 : scanCode;
        return KeyPress{Keystroke{static_cast<std::uint8_t>(code), keypadScan}, keypadScan, 0};
    }
    if (alt && ctrl && c >= 32) {
        // AltGr (the console reports it as Ctrl+Alt): the character it types.
        const int code = cp437FromUnicode(c);
        if (code < 0) return std::nullopt;
        return ordinary(static_cast<std::uint8_t>(code), scanCode, 0);
    }
    if (alt) return altChord(e, mods);
    if (c >= 0xD800 && c <= 0xDFFF) return std::nullopt;  // half of a character beyond the BMP
    const int code = cp437FromUnicode(c);
    if (code < 0 && c >= 32) return std::nullopt;  // no code page 437 code
    return ordinary(static_cast<std::uint8_t>(code < 0 ? c : code), scanCode, mods);
}

}  // namespace

std::vector<KeyPress> translateKeyEvent(const ConsoleKeyEvent& event) {
    std::vector<KeyPress> presses;
    if (!event.keyDown) {
        // Alt released after a number typed on the keypad: the release
        // carries the character entered.
        if (event.virtualKey == kMenu && event.character != 0) {
            const int code = cp437FromUnicode(event.character);
            if (code >= 0) presses.push_back(ordinary(static_cast<std::uint8_t>(code), 0, 0));
        }
        return presses;
    }
    const auto press = pressOf(event);
    if (!press) return presses;
    presses.assign(event.repeatCount == 0 ? 1 : event.repeatCount, *press);
    return presses;
}
