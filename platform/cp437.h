// Code page 437: the glyph every character code shows as, and the code a
// typed Unicode character becomes.
#pragma once

#include <cstdint>
#include <string>

// UTF-8 text of the glyph for `code`. Codes 32..126 are themselves; code 0
// shows as a blank; 1..31, 127..255 as their code page 437 glyphs.
const char* cp437Glyph(std::uint8_t code);
// The Unicode code point of that glyph.
char32_t cp437CodePoint(std::uint8_t code);
// The code page 437 code of a Unicode code point, or -1 when it has none.
// (Code points 32..126 map to themselves.)
int cp437FromUnicode(std::uint32_t codePoint);
