// What may reach the terminal from the program: only its own sequences.
#include "tests/e2e/output_check.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

// The program's own sequences: CSI with digits and semicolons ending in m
// or H, CSI with digits ending in A, B, C or D (the short cursor moves),
// CSI 2 J, CSI ? 25 l and h; BS; CR, and LF right after CR; CAN. A sequence
// or a UTF-8 character cut short by a signal may end in CAN (the reset at
// the end).
bool ownCsi(std::string_view params, char final) {
    const bool plain = params.find_first_not_of("0123456789;") == std::string_view::npos;
    switch (final) {
        case 'm':
        case 'H': return plain;
        case 'A':
        case 'B':
        case 'C':
        case 'D': return params.find_first_not_of("0123456789") == std::string_view::npos;
        case 'J': return params == "2";
        case 'l':
        case 'h': return params == "?25";
        default: return false;
    }
}

}  // namespace

std::string shown(std::string_view bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
        s += hex;
    }
    return s;
}

// The first thing in the output that is not the program's own, with where
// it stands; empty when there is none.
std::string foreignOutput(std::string_view out) {
    const auto offence = [&](std::size_t at, std::size_t length, const char* what) {
        return std::string(what) + " at byte " + std::to_string(at) + ": " + shown(out.substr(at, length)) + " after " +
               shown(out.substr(at >= 24 ? at - 24 : 0, at >= 24 ? 24 : at));
    };
    std::size_t i = 0;
    while (i < out.size()) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == 0x1b) {
            if (i + 1 >= out.size()) return "";  // the read ended inside it
            if (out[i + 1] != '[') return offence(i, 2, "an escape sequence that is not CSI");
            std::size_t j = i + 2;
            while (j < out.size() &&
                   (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';' || out[j] == '?'))
                ++j;
            if (j >= out.size()) return "";
            if (out[j] == 0x18) {  // cut short, then the reset
                i = j;
                continue;
            }
            if (!ownCsi(out.substr(i + 2, j - i - 2), out[j])) return offence(i, j - i + 1, "a foreign CSI");
            i = j + 1;
        } else if (c == 0x08 || c == 0x18 || c == '\r') {
            ++i;
        } else if (c == '\n' && i > 0 && out[i - 1] == '\r') {
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            return offence(i, 1, "a raw control byte");
        } else if (c < 0x80) {
            ++i;
        } else {
            // One UTF-8 character, shortest form, not a C1 control.
            const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
            if (length == 0 || c > 0xf4) return offence(i, 1, "a byte that starts no UTF-8 character");
            std::uint32_t cp = c & (0x7f >> length);
            for (std::size_t k = 1; k < length; ++k) {
                if (i + k >= out.size()) return "";
                const unsigned char next = static_cast<unsigned char>(out[i + k]);
                if (next == 0x18) break;  // cut short, then the reset
                if ((next & 0xc0) != 0x80) return offence(i, k + 1, "a broken UTF-8 character");
                cp = (cp << 6) | (next & 0x3f);
            }
            if (cp >= 0x80 && cp <= 0x9f) return offence(i, length, "a C1 control in UTF-8");
            i += length;
        }
    }
    return "";
}
