// The Windows console's key events against the presses the console expects:
// the same codes a terminal's bytes decode to.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/keystroke.h"
#include "platform/key_decoder.h"
#include "platform/windows/key_translate.h"

namespace {

using namespace console_key;

constexpr std::uint32_t kCtrl = kLeftCtrl, kAlt = kLeftAlt, kAltGr = kRightAlt | kLeftCtrl;

ConsoleKeyEvent key(std::uint16_t vk, std::uint16_t scanCode, char16_t ch, std::uint32_t state = 0,
                    std::uint16_t repeat = 1) {
    ConsoleKeyEvent e;
    e.virtualKey = vk;
    e.scanCode = scanCode;
    e.character = ch;
    e.controlState = state;
    e.repeatCount = repeat;
    return e;
}

KeyPress press(std::uint8_t ch, std::uint8_t code, std::uint8_t position, std::uint8_t mods = 0) {
    return KeyPress{Keystroke{ch, code}, position, mods};
}

struct Case {
    const char* name;
    ConsoleKeyEvent event;
    std::vector<KeyPress> want;
};

std::string show(const std::vector<KeyPress>& presses) {
    std::string s;
    for (const KeyPress& p : presses)
        s += "{" + std::to_string(p.key.ch) + "," + std::to_string(p.key.scan) + " at " + std::to_string(p.position) +
             " mods " + std::to_string(p.mods) + "}";
    return s.empty() ? "nothing" : s;
}

class KeyTranslation : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTranslation, GivesThePressesOfTheKeyTable) {
    const Case& c = GetParam();
    const auto got = translateKeyEvent(c.event);
    EXPECT_EQ(got, c.want) << "got " << show(got) << ", want " << show(c.want);
}

const KeyPress kCtrlBreak = press(0, 0, scan::kBreak, kModCtrl);

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(
        // F10 and its modifiers: the physical key stays F10, the code is the combination's.
        Case{"F10", key(0x79, 68, 0), {press(0, 68, 68)}},
        Case{"ShiftF10", key(0x79, 68, 0, kShift), {press(0, 93, 68, kModShift)}},
        Case{"CtrlF10", key(0x79, 68, 0, kRightCtrl), {press(0, 103, 68, kModCtrl)}},
        Case{"AltF10", key(0x79, 68, 0, kAlt), {press(0, 113, 68, kModAlt)}},
        Case{"CtrlShiftF10AltWinsOverCtrlOverShift", key(0x79, 68, 0, kShift | kCtrl), {press(0, 103, 68, 5)}},
        Case{"F1", key(0x70, 59, 0), {press(0, 59, 59)}},
        Case{"ShiftF12", key(0x7B, 88, 0, kShift), {press(0, 136, 88, kModShift)}},
        // Ctrl+\ is Ctrl+Break, as on a terminal; so is the Ctrl+Break key record itself.
        Case{"CtrlBackslash", key(0xDC, 43, 28, kCtrl), {kCtrlBreak}},
        Case{"CtrlBreakRecord", key(kCancel, 70, 0, kCtrl | kEnhanced), {kCtrlBreak}},
        // Ctrl+C is an ordinary key, code 3.
        Case{"CtrlC", key('C', 46, 3, kCtrl), {press(3, 46, 46, kModCtrl)}},
        Case{"Backspace", key(kBack, 14, 8), {press(8, 14, 14)}},
        Case{"CtrlBackspaceIsBackspace", key(kBack, 14, 127, kCtrl), {press(8, 14, 14, kModCtrl)}},
        Case{"Esc", key(kEscape, 1, 27), {press(27, 1, 1)}}, Case{"Enter", key(kReturn, 28, 13), {press(13, 28, 28)}},
        Case{"CtrlEnterIsEnter", key(kReturn, 28, 10, kCtrl), {press(13, 28, 28, kModCtrl)}},
        Case{"AltEnterHasNoCode", key(kReturn, 28, 13, kAlt), {}}, Case{"Tab", key(kTab, 15, 9), {press(9, 15, 15)}},
        Case{"ShiftTab", key(kTab, 15, 9, kShift), {press(0, 15, 15, kModShift)}},
        Case{"CtrlTab", key(kTab, 15, 0, kCtrl), {press(0, 148, 15, kModCtrl)}},
        // Arrows and editing keys keep their own code with any modifier.
        Case{"Left", key(kLeft, 75, 0, kEnhanced), {press(0, 75, 75)}},
        Case{"CtrlLeft", key(kLeft, 75, 0, kEnhanced | kCtrl), {press(0, 75, 75, kModCtrl)}},
        Case{"Up", key(kUp, 72, 0, kEnhanced), {press(0, 72, 72)}},
        Case{"Right", key(kRight, 77, 0, kEnhanced), {press(0, 77, 77)}},
        Case{"ShiftDown", key(kDown, 80, 0, kEnhanced | kShift), {press(0, 80, 80, kModShift)}},
        Case{"Delete", key(kDelete, 83, 0, kEnhanced), {press(0, 83, 83)}},
        Case{"PageDown", key(kNext, 81, 0, kEnhanced), {press(0, 81, 81)}},
        // The keypad: NumLock off gives the cursor keys, on its characters
        // with the keypad's scan codes; its Enter and / are the 224 keys.
        Case{"KeypadHomeNumLockOff", key(kHome, 71, 0), {press(0, 71, 71)}},
        Case{"Keypad7", key(kNumpad0 + 7, 71, '7', kNumLock), {press('7', 71, 71)}},
        Case{"Keypad0", key(kNumpad0, 82, '0', kNumLock), {press('0', 82, 82)}},
        Case{"KeypadPoint", key(kDecimal, 83, '.', kNumLock), {press('.', 83, 83)}},
        Case{"KeypadMinus", key(kSubtract, 74, '-'), {press('-', 74, 74)}},
        Case{"KeypadStar", key(kMultiply, 55, '*'), {press('*', 55, 55)}},
        Case{"KeypadSlash", key(kDivide, 53, '/', kEnhanced), {press('/', 224, 224)}},
        Case{"KeypadEnter", key(kReturn, 28, 13, kEnhanced), {press(13, 224, 224)}},
        // Characters with the key's own scan code.
        Case{"LetterA", key('A', 30, 'a'), {press('a', 30, 30)}},
        Case{"ShiftedDigit", key('4', 5, '$', kShift), {press('$', 5, 5, kModShift)}},
        // AltGr (Ctrl+Alt) types a character: an ordinary key, on any
        // layout; outside code page 437 it is dropped.
        Case{"AltGrBackslash", key(0xDB, 12, '\\', kAltGr), {press('\\', 12, 12)}},
        Case{"AltGrAt", key('Q', 16, '@', kAltGr), {press('@', 16, 16)}},
        Case{"AltGrEuroHasNoCode", key('E', 18, u'\u20AC', kAltGr), {}},
        // Alt chords.
        Case{"AltX", key('X', 45, 'x', kAlt), {press(0, 45, 45, kModAlt)}},
        Case{"Alt1", key('1', 2, '1', kAlt), {press(0, 120, 2, kModAlt)}},
        Case{"Alt0", key('0', 11, '0', kAlt), {press(0, 129, 11, kModAlt)}},
        Case{"AltEquals", key(0xBB, 13, '=', kAlt), {press(0, 131, 13, kModAlt)}},
        Case{"AltCommaHasNoCode", key(0xBC, 51, ',', kAlt), {}},
        // Characters outside ASCII: their code page 437 code, or nothing.
        Case{"EAcute", key(0xBA, 26, u'\u00E9'), {press(130, 26, 26)}},
        Case{"Degree", key(0xDE, 40, u'\u00B0', kShift), {press(248, 40, 40, kModShift)}},
        Case{"Euro", key('E', 18, u'\u20AC'), {}}, Case{"SurrogateHalf", key(0, 0, u'\xD83D'), {}},
        // Repeat counts.
        Case{"RepeatedDigit", key('5', 6, '5', 0, 3), {press('5', 6, 6), press('5', 6, 6), press('5', 6, 6)}},
        Case{"RepeatedRight", key(kRight, 77, 0, kEnhanced, 2), {press(0, 77, 77), press(0, 77, 77)}},
        Case{"RepeatCountZeroIsOnePress", key('5', 6, '5', 0, 0), {press('5', 6, 6)}},
        // Modifier keys alone type nothing.
        Case{"ShiftAlone", key(0x10, 42, 0, kShift), {}}, Case{"AltAlone", key(kMenu, 56, 0, kAlt), {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(KeyTranslationTest, ReleasesGiveNothingButTheCharacterOfAnAltKeypadEntry) {
    ConsoleKeyEvent release = key('A', 30, 'a');
    release.keyDown = false;
    EXPECT_TRUE(translateKeyEvent(release).empty());

    // Alt held while 1 3 0 is typed on the keypad: the release of Alt
    // carries U+00E9, code page 437 130.
    ConsoleKeyEvent altUp = key(kMenu, 56, u'\u00E9');
    altUp.keyDown = false;
    EXPECT_EQ(translateKeyEvent(altUp), (std::vector<KeyPress>{press(130, 0, 0)}));
}

// The function and cursor keys with every modifier give what the terminal
// decoder gives for the xterm sequence of the same key: one table on both
// platforms.
TEST(KeyTranslationTest, FunctionAndCursorKeysMatchTheTerminalDecoder) {
    struct Key {
        std::uint16_t vk;
        std::uint8_t scanCode;
        const char* xterm;  // the sequence, with %d for the modifier parameter
        bool enhanced;
    };
    const Key keys[] = {
        {0x70, 59, "\x1b[1;%dP", false},  {0x73, 62, "\x1b[1;%dS", false},   {0x74, 63, "\x1b[15;%d~", false},
        {0x79, 68, "\x1b[21;%d~", false}, {0x7A, 87, "\x1b[23;%d~", false},  {0x7B, 88, "\x1b[24;%d~", false},
        {kUp, 72, "\x1b[1;%dA", true},    {kLeft, 75, "\x1b[1;%dD", true},   {kHome, 71, "\x1b[1;%dH", true},
        {kEnd, 79, "\x1b[1;%dF", true},   {kInsert, 82, "\x1b[2;%d~", true}, {kDelete, 83, "\x1b[3;%d~", true},
        {kPrior, 73, "\x1b[5;%d~", true}, {kNext, 81, "\x1b[6;%d~", true},
    };
    const std::uint32_t stateOf[8] = {0,     kShift,         kAlt,         kShift | kAlt,
                                      kCtrl, kShift | kCtrl, kCtrl | kAlt, kShift | kCtrl | kAlt};
    for (const Key& k : keys) {
        for (int mods = 0; mods < 8; ++mods) {
            char sequence[32];
            std::snprintf(sequence, sizeof sequence, k.xterm, 1 + mods);
            KeyDecoder decoder;
            std::vector<KeyPress> want;
            for (const char* p = sequence; *p; ++p) decoder.feed(static_cast<std::uint8_t>(*p), want);
            const auto got = translateKeyEvent(key(k.vk, k.scanCode, 0, stateOf[mods] | (k.enhanced ? kEnhanced : 0)));
            EXPECT_EQ(got, want) << "key " << k.vk << " with modifiers " << mods << ": got " << show(got)
                                 << ", the decoder gives " << show(want);
        }
    }
}

}  // namespace
