#include "console/number_parse.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "console/float_fault.h"
#include "console/power_of_ten.h"
#include "console/single_range.h"

using numeric::Ext;

namespace {

// ---------------------------------------------------------------- helpers

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void skipBlanks(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
}

bool at(std::string_view line, std::size_t pos, char c) { return pos < line.size() && line[pos] == c; }

// The value of a radix digit 0-9, A-F (either case), or -1.
int radixDigitValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// ---------------------------------------------------------------- decimal

constexpr int kMaxSignificantDigits = 18;
constexpr int kExponentCap = 9999;
// Decimal positions from which the value no longer depends on the digits:
// past the extended range it is 2^127, below it zero.
constexpr int kPositionTooLarge = 4933;
constexpr int kPositionTooSmall = -4933;

Ext withSign(Ext magnitude, bool negative) { return negative ? -magnitude : magnitude; }

bool readSign(std::string_view line, std::size_t& pos) {
    if (!at(line, pos, '+') && !at(line, pos, '-')) return false;
    return line[pos++] == '-';
}

// The digits before the exponent: `digits` holds the first 18 significant
// digits exactly, `count` how many it holds, `position` the decimal position
// of the first significant digit (the number is 0.d1d2d3... times
// 10^position). Digits past the 18th are dropped without rounding but still
// move the point.
struct Mantissa {
    std::uint64_t digits = 0;
    int count = 0;
    int position = 0;
    bool anyDigit = false;
    bool significant = false;

    void addDigit(int d, bool afterPoint) {
        anyDigit = true;
        if (!significant && d == 0) {
            if (afterPoint) --position;  // a zero between the point and the first significant digit
            return;
        }
        significant = true;
        if (!afterPoint) ++position;
        if (count < kMaxSignificantDigits) {
            digits = digits * 10 + static_cast<std::uint64_t>(d);
            ++count;
        }
    }
};

Mantissa readMantissa(std::string_view line, std::size_t& pos) {
    Mantissa m;
    bool seenPoint = false;
    for (; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '.' && !seenPoint)
            seenPoint = true;
        else if (isDigit(c))
            m.addDigit(c - '0', seenPoint);
        else
            break;
    }
    return m;
}

// An exponent letter (E or D, either case), its sign and digits, capped at
// 9999; 0 when there is none.
int readExponent(std::string_view line, std::size_t& pos) {
    if (pos >= line.size()) return 0;
    const char c = line[pos];
    if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return 0;
    ++pos;
    const bool negative = readSign(line, pos);
    int e = 0;
    for (; pos < line.size() && isDigit(line[pos]); ++pos) {
        if (e < kExponentCap) e = std::min(e * 10 + (line[pos] - '0'), kExponentCap);
    }
    return negative ? -e : e;
}

// One exact integer and one multiplication or division by an exact-built
// power of ten, so the value is the same however the digits were typed.
Ext magnitudeOf(const Mantissa& m, int exponent) {
    const int position = m.position + exponent;
    if (position >= kPositionTooLarge) return Ext::fromBits(0x3FFF + 127, Ext::kIntegerBit);  // 2^127
    if (position <= kPositionTooSmall) return Ext{};
    const Ext digits{m.digits};
    const int k = position - m.count;
    return k >= 0 ? digits * powerOfTen(k) : digits / powerOfTen(-k);
}

Ext parseDecimal(std::string_view line, std::size_t& pos) {
    const bool negative = readSign(line, pos);
    const Mantissa m = readMantissa(line, pos);
    // No digit at all (an empty line, a lone sign or point, words): zero,
    // and no exponent is looked for.
    if (!m.anyDigit) return withSign(Ext{}, negative);
    const int exponent = readExponent(line, pos);
    if (!m.significant) return withSign(Ext{}, negative);
    return withSign(magnitudeOf(m, exponent), negative);
}

// ---------------------------------------------------------------- radix

enum class Suffix { kNone, kPercent, kAmp, kAmpAmp, kQuery, kQueryQuery, kQueryQueryQuery };

Suffix readSuffix(std::string_view line, std::size_t& pos) {
    if (at(line, pos, '%')) {
        ++pos;
        return Suffix::kPercent;
    }
    if (at(line, pos, '&')) {
        ++pos;
        if (!at(line, pos, '&')) return Suffix::kAmp;
        ++pos;
        return Suffix::kAmpAmp;
    }
    if (at(line, pos, '?')) {
        int count = 0;
        while (count < 3 && at(line, pos, '?')) {
            ++pos;
            ++count;
        }
        return count == 1 ? Suffix::kQuery : count == 2 ? Suffix::kQueryQuery : Suffix::kQueryQueryQuery;
    }
    return Suffix::kNone;
}

// The base letter after the '&': H, O or Q, B; any other character selects
// octal and stays unread.
unsigned readBase(std::string_view line, std::size_t& pos) {
    if (pos >= line.size()) return 8;
    switch (line[pos]) {
        case 'H':
        case 'h': ++pos; return 16;
        case 'O':
        case 'o':
        case 'Q':
        case 'q': ++pos; return 8;
        case 'B':
        case 'b': ++pos; return 2;
        default: return 8;
    }
}

struct RadixDigits {
    std::uint64_t value = 0;
    bool anyDigit = false;
    bool overflow = false;
    bool leadingZero = false;
};

RadixDigits readRadixDigits(std::string_view line, std::size_t& pos, unsigned base) {
    RadixDigits r;
    for (; pos < line.size(); ++pos) {
        const int d = radixDigitValue(line[pos]);
        if (d < 0 || static_cast<unsigned>(d) >= base) break;
        if (!r.anyDigit) r.leadingZero = d == 0;
        r.anyDigit = true;
        // A digit that would carry the value past 64 bits makes it 0.
        const auto digit = static_cast<std::uint64_t>(d);
        if (r.value > (std::numeric_limits<std::uint64_t>::max() - digit) / base) r.overflow = true;
        if (!r.overflow) r.value = r.value * base + digit;
    }
    return r;
}

// The sign rules look at the unsigned value as read; they are disjoint
// (bit 63 set means the value is beyond 32 bits). A first digit 0 turns
// them all off.
std::int64_t signedValue(const RadixDigits& r, Suffix suffix) {
    const std::uint64_t value = r.value;
    auto result = static_cast<std::int64_t>(value);
    if (r.leadingZero) return result;
    if (value <= 0xFFFFu && (value & 0x8000u) != 0 && suffix != Suffix::kAmp)
        return result - 0x10000;  // its 16-bit two's complement
    if (value > 0xFFFFu && value <= 0xFFFFFFFFu && (value & 0x80000000u) != 0 && suffix != Suffix::kAmpAmp)
        return result - 0x100000000;
    if (suffix == Suffix::kQuery && (value >> 63) != 0) return 0;
    return result;
}

// `pos` stands on the '&'.
Ext parseRadix(std::string_view line, std::size_t& pos) {
    ++pos;
    const unsigned base = readBase(line, pos);
    const RadixDigits r = readRadixDigits(line, pos, base);
    const Suffix suffix = readSuffix(line, pos);
    if (!r.anyDigit || r.overflow) return Ext{};
    // Every 64-bit integer is exact in the extended type.
    return Ext{signedValue(r, suffix)};
}

}  // namespace

// ---------------------------------------------------------------- interface

Ext parseNumber(std::string_view line, std::size_t& pos) {
    skipBlanks(line, pos);
    if (at(line, pos, '&')) return parseRadix(line, pos);
    return parseDecimal(line, pos);
}

std::string parseTextItem(std::string_view line, std::size_t& pos) {
    skipBlanks(line, pos);
    if (pos >= line.size()) return {};
    if (line[pos] == '"') {
        ++pos;
        const std::size_t close = line.find('"', pos);
        const std::size_t end = close == std::string_view::npos ? line.size() : close;
        std::string item(line.substr(pos, end - pos));
        pos = close == std::string_view::npos ? end : close + 1;
        return item;
    }
    const std::size_t comma = line.find(',', pos);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    std::string item(line.substr(pos, end - pos));
    pos = end;
    return item;
}

float roundEntryToSingle(Ext value) {
    if (isfinite(value) && fabs(value) >= kFloatOverflowFrom) {
        recordFloatFault(kFaultOverflow);
        return signbit(value) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}
