#include "console/number_parse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "console/float_fault.h"
#include "console/power_of_ten.h"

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

long double withSign(long double magnitude, bool negative) { return negative ? -magnitude : magnitude; }

long double parseDecimal(std::string_view line, std::size_t& pos) {
    bool negative = false;
    if (at(line, pos, '+') || at(line, pos, '-')) {
        negative = line[pos] == '-';
        ++pos;
    }

    // The mantissa: M holds the first 18 significant digits exactly, n how
    // many it holds, P the decimal position of the first significant digit
    // (the number is 0.d1d2d3... times 10^P). Digits past the 18th are
    // dropped without rounding but still move the point.
    std::uint64_t m = 0;
    int n = 0;
    int p = 0;
    bool anyDigit = false;
    bool significant = false;
    bool seenPoint = false;
    while (pos < line.size()) {
        const char c = line[pos];
        if (c == '.') {
            if (seenPoint) break;
            seenPoint = true;
        } else if (isDigit(c)) {
            anyDigit = true;
            const int d = c - '0';
            if (!significant && d == 0) {
                if (seenPoint) --p;  // a zero between the point and the first significant digit
            } else {
                significant = true;
                if (!seenPoint) ++p;
                if (n < kMaxSignificantDigits) {
                    m = m * 10 + static_cast<std::uint64_t>(d);
                    ++n;
                }
            }
        } else {
            break;
        }
        ++pos;
    }
    // No digit at all (an empty line, a lone sign or point, words): zero,
    // and no exponent is looked for.
    if (!anyDigit) return withSign(0.0L, negative);

    int e = 0;
    if (pos < line.size()) {
        const char c = line[pos];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++pos;
            bool exponentNegative = false;
            if (at(line, pos, '+') || at(line, pos, '-')) {
                exponentNegative = line[pos] == '-';
                ++pos;
            }
            while (pos < line.size() && isDigit(line[pos])) {
                if (e < kExponentCap) e = std::min(e * 10 + (line[pos] - '0'), kExponentCap);
                ++pos;
            }
            if (exponentNegative) e = -e;
        }
    }

    if (!significant) return withSign(0.0L, negative);

    const int position = p + e;
    if (position >= kPositionTooLarge) return withSign(std::ldexp(1.0L, 127), negative);
    if (position <= kPositionTooSmall) return withSign(0.0L, negative);

    // One exact integer and one multiplication or division by an exact-built
    // power of ten, so the value is the same however the digits were typed.
    const long double mantissa = static_cast<long double>(m);
    const int k = position - n;
    const long double magnitude = k >= 0 ? mantissa * powerOfTen(k) : mantissa / powerOfTen(-k);
    return withSign(magnitude, negative);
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

// `pos` stands on the '&'.
long double parseRadix(std::string_view line, std::size_t& pos) {
    ++pos;
    unsigned base = 8;  // any other character selects octal and stays unread
    if (pos < line.size()) {
        switch (line[pos]) {
            case 'H':
            case 'h':
                base = 16;
                ++pos;
                break;
            case 'O':
            case 'o':
            case 'Q':
            case 'q':
                base = 8;
                ++pos;
                break;
            case 'B':
            case 'b':
                base = 2;
                ++pos;
                break;
            default: break;
        }
    }

    std::uint64_t value = 0;
    bool anyDigit = false;
    bool overflow = false;
    bool leadingZero = false;
    while (pos < line.size()) {
        const int d = radixDigitValue(line[pos]);
        if (d < 0 || static_cast<unsigned>(d) >= base) break;
        if (!anyDigit) leadingZero = d == 0;
        anyDigit = true;
        // A digit that would carry the value past 64 bits makes it 0.
        const auto digit = static_cast<std::uint64_t>(d);
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / base) overflow = true;
        if (!overflow) value = value * base + digit;
        ++pos;
    }
    const Suffix suffix = readSuffix(line, pos);
    if (!anyDigit || overflow) return 0.0L;

    // The sign rules look at the unsigned value as read; they are disjoint
    // (bit 63 set means the value is beyond 32 bits). A first digit 0 turns
    // them all off.
    auto result = static_cast<std::int64_t>(value);  // every 64-bit integer is exact in the extended type
    if (!leadingZero) {
        if (value <= 0xFFFFu && (value & 0x8000u) != 0 && suffix != Suffix::kAmp)
            result = static_cast<std::int64_t>(value) - 0x10000;  // its 16-bit two's complement
        else if (value > 0xFFFFu && value <= 0xFFFFFFFFu && (value & 0x80000000u) != 0 && suffix != Suffix::kAmpAmp)
            result = static_cast<std::int64_t>(value) - 0x100000000;
        else if (suffix == Suffix::kQuery && (value >> 63) != 0)
            result = 0;
    }
    return static_cast<long double>(result);
}

}  // namespace

// ---------------------------------------------------------------- interface

long double parseNumber(std::string_view line, std::size_t& pos) {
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

float roundEntryToSingle(long double value) {
    // The smallest magnitude that rounds to infinity: halfway between the
    // largest single and 2^128 (the tie goes to the even 2^128).
    const long double overflowFrom = std::ldexp(2.0L - std::ldexp(1.0L, -24), 127);
    if (std::isfinite(value) && std::fabs(value) >= overflowFrom) {
        recordFloatFault(kFaultOverflow);
        return std::signbit(value) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}
