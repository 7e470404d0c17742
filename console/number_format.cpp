// Number texts: a sign position, the digits, one trailing blank. At most n
// significant digits (7 for formatSingle, 15 for formatDouble); scientific
// notation only when positional notation would need more than n digits
// before or after the point.
//
// The digits are rounded twice: first to 18 digits by scaling with a power
// of ten at extended precision, then to n digits by looking at digit n + 1
// alone. Both roundings are deliberate; they decide the digits shown.
#include <cstdint>

#include "console/console.h"
#include "console/power_of_ten.h"

using numeric::Ext;

namespace {

// ---- the 18-digit figure ----

constexpr std::uint64_t kPow10[19] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL};

// The largest k whose 10^k is finite in the extended type.
constexpr int kLargestScale = 4932;

// 18 digits d1..d18 as one integer, and the decimal exponent of d1.
struct Decimal18 {
    std::uint64_t digits;
    int exponent;
};

// magnitude × 10^k, rounded to the nearest integer with ties to even.
Ext scaleToInteger(Ext magnitude, int k) {
    if (k < 0) return nearbyint(magnitude / powerOfTen(-k));
    if (k > kLargestScale) {
        // Only the tiniest magnitudes get here, where 10^k itself would
        // overflow: scale in two steps, neither of which leaves the range.
        magnitude *= powerOfTen(k - kLargestScale);
        k = kLargestScale;
    }
    return nearbyint(magnitude * powerOfTen(k));
}

Decimal18 eighteenDigits(Ext magnitude) {
    const int binaryExponent = ilogb(magnitude);
    // floor(e × 19728 / 65536): floor(e × log10 2) for most e (the shift of
    // a negative value rounds down).
    int exponent = (binaryExponent * 19728) >> 16;
    Ext n = scaleToInteger(magnitude, 17 - exponent);
    if (n < Ext(kPow10[17])) {
        // The estimate runs one too high in a few binades of tiny values,
        // leaving only 17 digits: scale once more with the exponent below.
        --exponent;
        n = scaleToInteger(magnitude, 17 - exponent);
    }
    if (n >= Ext(kPow10[18])) {
        n = nearbyint(n / 10);
        ++exponent;
    }
    return {static_cast<std::uint64_t>(n), exponent};
}

// ---- rounding to n digits ----

// s significant digits (no trailing zero) and P, the number of digits that
// stand before the decimal point in positional notation.
struct Figure {
    std::uint64_t digits;
    int count;
    int point;
};

Figure roundToDigits(Decimal18 d, int n) {
    std::uint64_t kept = d.digits / kPow10[18 - n];
    const std::uint64_t nextDigit = d.digits / kPow10[17 - n] % 10;
    int exponent = d.exponent;
    if (nextDigit >= 5 && ++kept == kPow10[n]) {
        kept = kPow10[n - 1];
        ++exponent;
    }
    int count = n;
    while (kept != 0 && kept % 10 == 0) {
        kept /= 10;
        --count;
    }
    return {kept, count, exponent + 1};
}

// ---- layout ----

// Writes the `count` lowest digits of `digits`, leading zeros included.
char* putDigits(char* out, std::uint64_t digits, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    return out + count;
}

char* putZeros(char* out, int count) {
    while (count-- > 0) *out++ = '0';
    return out;
}

char* putWord(char* out, const char* word) {
    while (*word != '\0') *out++ = *word++;
    return out;
}

// "E", the sign of the power and its size without leading zeros.
char* putExponent(char* out, int power) {
    *out++ = 'E';
    *out++ = power < 0 ? '-' : '+';
    const int size = power < 0 ? -power : power;
    int width = 1;
    while (width < 4 && size >= static_cast<int>(kPow10[width])) ++width;
    return putDigits(out, static_cast<std::uint64_t>(size), width);
}

char* putScientific(char* out, Figure f) {
    const std::uint64_t tail = kPow10[f.count - 1];
    out = putDigits(out, f.digits / tail, 1);
    if (f.count > 1) {
        *out++ = '.';
        out = putDigits(out, f.digits % tail, f.count - 1);
    }
    return putExponent(out, f.point - 1);
}

char* putBody(char* out, Figure f, int n) {
    const bool whole = f.point >= f.count;
    const bool positional = whole ? f.point <= n : f.count - f.point <= n;
    if (!positional) return putScientific(out, f);
    if (whole) return putZeros(putDigits(out, f.digits, f.count), f.point - f.count);
    if (f.point <= 0) {
        // No zero stands before the point: ".0152", not "0.0152".
        *out++ = '.';
        out = putZeros(out, -f.point);
        return putDigits(out, f.digits, f.count);
    }
    const std::uint64_t fraction = kPow10[f.count - f.point];
    out = putDigits(out, f.digits / fraction, f.point);
    *out++ = '.';
    return putDigits(out, f.digits % fraction, f.count - f.point);
}

std::string formatNumber(Ext value, int n) {
    // Longest text: sign, 15 digits, point, "E-4951", blank = 24.
    char text[32];
    char* out = text;
    *out++ = value < 0 ? '-' : ' ';  // negative zero shows as zero
    if (value == 0) {
        *out++ = '0';
    } else if (isnan(value)) {
        out = putWord(out, "NaN");  // refused before formatting; harmless text
    } else if (isinf(value)) {
        out = putWord(out, "Inf");
    } else {
        out = putBody(out, roundToDigits(eighteenDigits(fabs(value)), n), n);
    }
    *out++ = ' ';
    return std::string(text, out);
}

}  // namespace

std::string formatSingle(Ext value) { return formatNumber(value, 7); }

std::string formatDouble(Ext value) { return formatNumber(value, 15); }
