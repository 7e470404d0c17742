// Code page 437 glyphs and the codes typed characters become.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cp437.h"

namespace {

// The single code point of a UTF-8 text, or -1 when the text is not exactly
// one well-formed character.
long onlyCodePoint(const std::string& s) {
    if (s.empty()) return -1;
    const auto lead = static_cast<unsigned char>(s[0]);
    const std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
    if (n == 0 || s.size() != n) return -1;
    long cp = n == 1 ? lead : n == 2 ? (lead & 0x1F) : (lead & 0x0F);
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

TEST(Cp437, GlyphsOfChosenCodes) {
    const std::pair<int, const char*> cases[] = {
        {0, " "},   {1, "☺"},   {8, "◘"},   {13, "♪"},  {27, "←"},  {31, "▼"},  {32, " "},
        {65, "A"},  {126, "~"}, {127, "⌂"}, {128, "Ç"}, {130, "é"}, {158, "₧"}, {176, "░"},
        {205, "═"}, {219, "█"}, {225, "ß"}, {230, "µ"}, {248, "°"}, {254, "■"}, {255, "\u00A0"},
    };
    for (const auto& [code, glyph] : cases)
        EXPECT_EQ(std::string(cp437Glyph(static_cast<std::uint8_t>(code))), glyph) << code;
}

// What is drawn for a cell may never act on the terminal: every glyph is one
// printable character, and apart from code 0 (a blank) no two codes look
// alike.
TEST(Cp437, EveryGlyphIsOneDistinctPrintableCharacter) {
    std::set<long> seen;
    for (int code = 0; code < 256; ++code) {
        const long cp = onlyCodePoint(cp437Glyph(static_cast<std::uint8_t>(code)));
        ASSERT_GE(cp, 0) << code;
        EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << "control character for code " << code;
        if (code != 0) {
            EXPECT_TRUE(seen.insert(cp).second) << "duplicate glyph for code " << code;
        }
    }
}

TEST(Cp437, TypedCharactersRoundTripExceptControlCodes) {
    for (int code = 1; code < 256; ++code) {
        const long cp = onlyCodePoint(cp437Glyph(static_cast<std::uint8_t>(code)));
        const int expected = (code < 32 || code == 127) ? -1 : code;
        EXPECT_EQ(cp437FromUnicode(static_cast<std::uint32_t>(cp)), expected) << code;
    }
}

TEST(Cp437, TypedCharactersOutsideTheTable) {
    const std::pair<std::uint32_t, int> cases[] = {
        {U'β', 225},   {U'μ', 230},                                         // look-alikes typed for ß and µ
        {U'€', -1},    {0x00, -1},     {0x1B, -1}, {0x7F, -1}, {0x85, -1},  // controls never come through
        {0x1F600, -1}, {0x110000, -1},
    };
    for (const auto& [cp, code] : cases) EXPECT_EQ(cp437FromUnicode(cp), code) << std::hex << cp;
}

}  // namespace
