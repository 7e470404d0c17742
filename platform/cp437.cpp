// Code page 437: one table of the Unicode code point each code shows as, its
// UTF-8 texts built from it at compile time, and the inverse for typed text.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Code 0 shows as a blank; 32..126 are ASCII.
constexpr std::array<char32_t, 256> kGlyphs = {
    U' ', U'☺', U'☻',  U'♥',      U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼', U'►', U'◄',
    U'↕', U'‼', U'¶',  U'§',      U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼', U' ', U'!', U'"', U'#',
    U'$', U'%', U'&',  U'\'',     U'(', U')', U'*', U'+', U',', U'-', U'.', U'/', U'0', U'1', U'2', U'3', U'4', U'5',
    U'6', U'7', U'8',  U'9',      U':', U';', U'<', U'=', U'>', U'?', U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G',
    U'H', U'I', U'J',  U'K',      U'L', U'M', U'N', U'O', U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y',
    U'Z', U'[', U'\\', U']',      U'^', U'_', U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k',
    U'l', U'm', U'n',  U'o',      U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}',
    U'~', U'⌂', U'Ç',  U'ü',      U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ',  U'ô',      U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ', U'á', U'í',
    U'ó', U'ú', U'ñ',  U'Ñ',      U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│',
    U'┤', U'╡', U'╢',  U'╖',      U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├', U'─', U'┼',
    U'╞', U'╟', U'╚',  U'╔',      U'╩', U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫',
    U'╪', U'┘', U'┌',  U'█',      U'▄', U'▌', U'▐', U'▀', U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ',
    U'Ω', U'δ', U'∞',  U'φ',      U'ε', U'∩', U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√',
    U'ⁿ', U'²', U'■',  U'\u00A0',
};

// Every one of the 256 entries is given (a short row would leave zeros).
constexpr bool allGlyphsGiven() {
    for (char32_t cp : kGlyphs)
        if (cp == 0) return false;
    return true;
}
static_assert(allGlyphsGiven());

struct Utf8Text {
    char bytes[4] = {};  // at most three bytes (every glyph is in the BMP) and a terminator
};

constexpr Utf8Text encode(char32_t cp) {
    Utf8Text t;
    if (cp < 0x80) {
        t.bytes[0] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        t.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        t.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        t.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        t.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        t.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return t;
}

constexpr std::array<Utf8Text, 256> buildTexts() {
    std::array<Utf8Text, 256> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = encode(kGlyphs[i]);
    return texts;
}
constexpr std::array<Utf8Text, 256> kTexts = buildTexts();

// Typed characters that are commonly used for a code's glyph although they
// are other code points.
constexpr std::pair<char32_t, int> kAliases[] = {
    {U'β', 225},  // beta for the sharp s
    {U'μ', 230},  // Greek mu for the micro sign
};

using Entry = std::pair<char32_t, int>;

// The upper half (128..255) and the aliases, sorted by code point. Codes
// 0..31 and 127 are left out on purpose: their glyphs typed in must not
// become control codes in an entry.
const std::array<Entry, 128 + std::size(kAliases)>& inverseTable() {
    static const auto table = [] {
        std::array<Entry, 128 + std::size(kAliases)> t{};
        std::size_t n = 0;
        for (int code = 128; code < 256; ++code) t[n++] = {kGlyphs[static_cast<std::size_t>(code)], code};
        for (const Entry& alias : kAliases) t[n++] = alias;
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

}  // namespace

const char* cp437Glyph(std::uint8_t code) { return kTexts[code].bytes; }
char32_t cp437CodePoint(std::uint8_t code) { return kGlyphs[code]; }

int cp437FromUnicode(std::uint32_t codePoint) {
    if (codePoint >= 32 && codePoint <= 126) return static_cast<int>(codePoint);
    const auto& table = inverseTable();
    const auto it = std::lower_bound(table.begin(), table.end(), Entry{static_cast<char32_t>(codePoint), -1});
    if (it != table.end() && it->first == codePoint) return it->second;
    return -1;
}
