// The extended type every formula and every number text computes in, the
// program's own: the same bits on every CPU and with every compiler.
//
// The layout is the x87 extended format: a sign, a 15-bit exponent (bias
// 16383) and a 64-bit significand whose integer bit is explicit; exponent 0
// holds zero and the subnormals (gradual underflow), exponent 0x7FFF the
// infinities (significand 2^63) and the NaNs. Every operation rounds to
// nearest, ties to even, exactly once, as the x87 unit does at 64-bit
// precision. The arithmetic is integer arithmetic on unsigned __int128.
//
// Special values follow IEEE: 0/0, inf/inf, 0*inf, inf-inf and the log of a
// negative number give a NaN (the x87's default one: negative, quiet); x/0
// gives the infinity of the signs; a NaN operand gives that NaN, quieted.
// Nothing here records a fault: calc/numeric.h does, explicitly.
#pragma once

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

namespace numeric {

// std::bit_cast, or the compiler's builtin it stands on where the library
// lacks it (the libc++ of Debian's emscripten 3.1.6).
template <class To, class From>
constexpr To bitCast(const From& from) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

class Ext {
public:
    __extension__ typedef unsigned __int128 Wide;

    static constexpr int kBias = 16383;
    static constexpr std::uint16_t kSignBit = 0x8000, kExponentMask = 0x7FFF;
    static constexpr std::uint64_t kIntegerBit = 1ULL << 63;

    constexpr Ext() = default;  // +0
    // Exact widenings.
    constexpr Ext(float value) : Ext(fromBinary(bitCast<std::uint32_t>(value), 23, 8)) {}  // NOLINT
    constexpr Ext(int value) : Ext(fromInteger(value < 0, magnitude(value))) {}            // NOLINT
    constexpr explicit Ext(double value) : Ext(fromBinary(bitCast<std::uint64_t>(value), 52, 11)) {}
    constexpr explicit Ext(std::int64_t value) : Ext(fromInteger(value < 0, magnitude(value))) {}
    constexpr explicit Ext(std::uint64_t value) : Ext(fromInteger(false, value)) {}

    // An exact bit pattern. A pseudo-denormal (exponent 0, integer bit set)
    // is the same number as its canonical form and becomes it; an unnormal
    // (exponent not 0, integer bit clear: the x87 takes those for invalid
    // operands) is refused, in a constant expression by not compiling and at
    // run time by giving the default NaN.
    static constexpr Ext fromBits(std::uint16_t signExponent, std::uint64_t significand) {
        if ((signExponent & kExponentMask) == 0 && (significand & kIntegerBit) != 0)
            return raw(static_cast<std::uint16_t>(signExponent | 1), significand);
        if ((signExponent & kExponentMask) != 0 && (significand & kIntegerBit) == 0) return refusedEncoding();
        return raw(signExponent, significand);
    }
    constexpr std::uint16_t signExponent() const { return se_; }
    constexpr std::uint64_t significand() const { return sig_; }

    // A wide value rounded once into the type: (-1)^negative x significand x
    // 2^(exponent - 127), the significand's top bit set (or all of it zero),
    // `sticky` telling that nonzero bits lie below it. Overflow gives an
    // infinity, underflow a subnormal or zero.
    static constexpr Ext fromWide(bool negative, int exponent, Wide significand, bool sticky);

    static constexpr Ext infinity(bool negative = false) {
        return raw(static_cast<std::uint16_t>(kExponentMask | (negative ? kSignBit : 0)), kIntegerBit);
    }
    static constexpr Ext defaultNaN() { return raw(kSignBit | kExponentMask, 0xC000000000000000ULL); }

    constexpr bool isNaN() const { return exponentField() == kExponentMask && (sig_ << 1) != 0; }
    constexpr bool isInf() const { return exponentField() == kExponentMask && (sig_ << 1) == 0; }
    constexpr bool isZero() const { return exponentField() == 0 && sig_ == 0; }
    constexpr bool isNegative() const { return (se_ & kSignBit) != 0; }

    // Correctly rounded conversions (round to nearest, ties to even), with
    // the target's own overflow to infinity and gradual underflow.
    constexpr explicit operator float() const { return bitCast<float>(static_cast<std::uint32_t>(toBinary(23, 8))); }
    constexpr explicit operator double() const { return bitCast<double>(toBinary(52, 11)); }
    // Truncated toward zero, as a C cast does for values in [0, 2^64); a
    // value outside (a NaN included) gives 0.
    constexpr explicit operator std::uint64_t() const;

    constexpr Ext operator-() const { return raw(static_cast<std::uint16_t>(se_ ^ kSignBit), sig_); }
    constexpr Ext operator+() const { return *this; }

    friend constexpr Ext operator+(Ext a, Ext b) { return add(a, b, false); }
    friend constexpr Ext operator-(Ext a, Ext b) { return add(a, b, true); }
    friend constexpr Ext operator*(Ext a, Ext b);
    friend constexpr Ext operator/(Ext a, Ext b);
    constexpr Ext& operator+=(Ext b) { return *this = *this + b; }
    constexpr Ext& operator-=(Ext b) { return *this = *this - b; }
    constexpr Ext& operator*=(Ext b) { return *this = *this * b; }
    constexpr Ext& operator/=(Ext b) { return *this = *this / b; }

    // IEEE comparisons: a NaN is unordered (every one false but !=), and
    // -0 equals +0.
    friend constexpr bool operator==(Ext a, Ext b) { return compare(a, b) == 0; }
    friend constexpr bool operator<(Ext a, Ext b) { return compare(a, b) == -1; }
    friend constexpr bool operator<=(Ext a, Ext b) {
        const int c = compare(a, b);
        return c == -1 || c == 0;
    }
    friend constexpr bool operator>(Ext a, Ext b) { return b < a; }
    friend constexpr bool operator>=(Ext a, Ext b) { return b <= a; }

    // The exponent of the leading bit of a finite nonzero value.
    constexpr int leadingExponent() const {
        if (exponentField() != 0) return exponentField() - kBias;
        return 1 - kBias - std::countl_zero(sig_);
    }
    // The significand with its top bit set (subnormals shifted up).
    constexpr std::uint64_t normalizedSignificand() const {
        return exponentField() != 0 ? sig_ : sig_ << std::countl_zero(sig_);
    }

private:
    std::uint16_t se_ = 0;
    std::uint64_t sig_ = 0;

    static constexpr Ext raw(std::uint16_t se, std::uint64_t sig) {
        Ext e;
        e.se_ = se;
        e.sig_ = sig;
        return e;
    }
    static Ext refusedEncoding() { return defaultNaN(); }  // not constexpr: see fromBits
    constexpr int exponentField() const { return se_ & kExponentMask; }
    constexpr Ext quieted() const { return raw(se_, sig_ | 0x4000000000000000ULL); }

    template <class Int>
    static constexpr std::uint64_t magnitude(Int value) {
        return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    }
    static constexpr Ext fromInteger(bool negative, std::uint64_t m) {
        if (m == 0) return raw(negative ? kSignBit : 0, 0);
        const int shift = std::countl_zero(m);
        return raw(static_cast<std::uint16_t>((negative ? kSignBit : 0) | (kBias + 63 - shift)), m << shift);
    }
    // A magnitude rounded to a precision: m x 2^lsb, m below 2^precision.
    struct Rounded {
        std::uint64_t m;
        int lsb;
    };
    static constexpr Rounded roundSignificand(Wide significand, int exponent, bool sticky, int precision, int minLsb);
    static constexpr Ext fromBinary(std::uint64_t bits, int fractionBits, int exponentBits);
    constexpr std::uint64_t toBinary(int fractionBits, int exponentBits) const;
    friend constexpr Ext nearbyint(Ext x);
    static constexpr Ext add(Ext a, Ext b, bool subtract);
    static constexpr int compare(Ext a, Ext b);  // -1, 0, 1, or 2 unordered
};

// ---------------------------------------------------------------- rounding

// The one rounding rule, for the type and its conversions alike: the value
// significand x 2^(exponent - 127) (the significand's top bit set; `sticky`
// telling that nonzero bits lie below it) rounded to nearest, ties to even,
// to `precision` bits (at most 64), whose last bit is never below 2^minLsb:
// the bits under that go too (gradual underflow, or an integer for
// minLsb 0). A carry out of the top bit shifts the result down one bit.
constexpr Ext::Rounded Ext::roundSignificand(Wide significand, int exponent, bool sticky, int precision, int minLsb) {
    int lsb = exponent - (precision - 1);
    if (lsb < minLsb) lsb = minLsb;
    const int drop = lsb - (exponent - 127);  // 64 bits or more
    Wide kept = 0, rest = significand, half = Wide{1} << 127;
    if (drop < 128) {
        kept = significand >> drop;
        rest = significand & ((Wide{1} << drop) - 1);
        half = Wide{1} << (drop - 1);
    } else if (drop > 128) {
        return {0, lsb};  // below half of the last bit kept
    }
    if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
    if ((kept >> precision) != 0) {
        kept >>= 1;
        ++lsb;
    }
    return {static_cast<std::uint64_t>(kept), lsb};
}

constexpr Ext Ext::fromWide(bool negative, int exponent, Wide significand, bool sticky) {
    const std::uint16_t sign = negative ? kSignBit : 0;
    if (significand == 0) return raw(sign, 0);
    if (exponent + kBias >= kExponentMask) return infinity(negative);
    const Rounded r = roundSignificand(significand, exponent, sticky, 64, 1 - kBias - 63);
    if ((r.m & kIntegerBit) == 0) return raw(sign, r.m);  // a subnormal or zero
    const int biased = r.lsb + 63 + kBias;
    if (biased >= kExponentMask) return infinity(negative);
    return raw(static_cast<std::uint16_t>(sign | biased), r.m);
}

// ---------------------------------------------------------------- conversions

constexpr Ext Ext::fromBinary(std::uint64_t bits, int fractionBits, int exponentBits) {
    const int totalBits = 1 + exponentBits + fractionBits;
    const bool negative = ((bits >> (totalBits - 1)) & 1) != 0;
    const int maxField = (1 << exponentBits) - 1;
    const int field = static_cast<int>((bits >> fractionBits) & static_cast<std::uint64_t>(maxField));
    const std::uint64_t fraction = bits & ((1ULL << fractionBits) - 1);
    const std::uint16_t sign = negative ? kSignBit : 0;
    if (field == maxField) {
        if (fraction == 0) return infinity(negative);
        return raw(sign | kExponentMask, kIntegerBit | 0x4000000000000000ULL | (fraction << (63 - fractionBits)));
    }
    const int bias = (1 << (exponentBits - 1)) - 1;
    if (field == 0) {
        if (fraction == 0) return raw(sign, 0);
        const int shift = std::countl_zero(fraction);
        return raw(static_cast<std::uint16_t>(sign | (kBias + 1 - bias - (shift - (63 - fractionBits)))),
                   fraction << shift);
    }
    return raw(static_cast<std::uint16_t>(sign | (field - bias + kBias)),
               kIntegerBit | (fraction << (63 - fractionBits)));
}

constexpr std::uint64_t Ext::toBinary(int fractionBits, int exponentBits) const {
    const int totalBits = 1 + exponentBits + fractionBits;
    const std::uint64_t sign = isNegative() ? 1ULL << (totalBits - 1) : 0;
    const int maxField = (1 << exponentBits) - 1;
    const std::uint64_t infBits = sign | (static_cast<std::uint64_t>(maxField) << fractionBits);
    if (isNaN()) return infBits | (1ULL << (fractionBits - 1)) | ((sig_ << 1) >> (64 - fractionBits));
    if (isInf()) return infBits;
    if (isZero()) return sign;
    const int precision = fractionBits + 1;
    const int bias = (1 << (exponentBits - 1)) - 1;
    const int minExponent = 1 - bias;
    const Rounded r = roundSignificand(Wide{normalizedSignificand()} << 64, leadingExponent(), false, precision,
                                       minExponent - fractionBits);
    if (r.m >> (precision - 1) == 0) return sign | r.m;  // a subnormal or zero
    const int field = r.lsb + precision - 1 + bias;
    if (field >= maxField) return infBits;
    return sign | (static_cast<std::uint64_t>(field) << fractionBits) | (r.m & ((1ULL << fractionBits) - 1));
}

constexpr Ext::operator std::uint64_t() const {
    if (isNaN() || isInf() || isZero()) return 0;
    const int e = leadingExponent();
    if (e < 0) return 0;  // |x| < 1, truncated to 0 whatever its sign
    if (isNegative() || e > 63) return 0;
    return normalizedSignificand() >> (63 - e);
}

// ---------------------------------------------------------------- arithmetic

constexpr Ext Ext::add(Ext a, Ext b, bool subtract) {
    if (subtract) b = -b;
    if (a.isNaN()) return a.quieted();
    if (b.isNaN()) return b.quieted();
    if (a.isInf()) return b.isInf() && a.isNegative() != b.isNegative() ? defaultNaN() : a;
    if (b.isInf()) return b;
    if (b.isZero()) return a.isZero() ? raw(a.isNegative() && b.isNegative() ? kSignBit : 0, 0) : a;
    if (a.isZero()) return b;
    // |a| >= |b| from here on.
    if ((a.se_ & kExponentMask) < (b.se_ & kExponentMask) ||
        ((a.se_ & kExponentMask) == (b.se_ & kExponentMask) && a.sig_ < b.sig_)) {
        const Ext t = a;
        a = b;
        b = t;
    }
    const int ea = a.leadingExponent();
    const int d = ea - b.leadingExponent();
    // The larger significand at bits 126..63; bit 127 takes a carry, the 63
    // bits below keep the smaller operand exact while it is shifted by up to
    // 63, and past that a cancellation moves the point by one bit at most.
    const Wide x = Wide{a.normalizedSignificand()} << 63;
    Wide y = Wide{b.normalizedSignificand()} << 63;
    bool sticky = false;
    if (d >= 128) {
        y = 0;
        sticky = true;
    } else if (d > 0) {
        sticky = (y & ((Wide{1} << d) - 1)) != 0;
        y >>= d;
    }
    const bool negative = a.isNegative();
    Wide s;
    if (a.isNegative() == b.isNegative()) {
        s = x + y;
    } else {
        s = x - y;
        if (sticky) --s;                          // the true difference lies strictly between s - 1 and s
        if (s == 0 && !sticky) return raw(0, 0);  // exact cancellation: +0
    }
    const auto high = static_cast<std::uint64_t>(s >> 64);
    const int lead = high != 0 ? 127 - std::countl_zero(high) : 63 - std::countl_zero(static_cast<std::uint64_t>(s));
    return fromWide(negative, ea + lead - 126, s << (127 - lead), sticky);
}

constexpr Ext operator*(Ext a, Ext b) {
    const bool negative = a.isNegative() != b.isNegative();
    if (a.isNaN()) return a.quieted();
    if (b.isNaN()) return b.quieted();
    if (a.isInf() || b.isInf()) return a.isZero() || b.isZero() ? Ext::defaultNaN() : Ext::infinity(negative);
    if (a.isZero() || b.isZero()) return Ext::raw(negative ? Ext::kSignBit : 0, 0);
    const Ext::Wide p = Ext::Wide{a.normalizedSignificand()} * b.normalizedSignificand();
    const int e = a.leadingExponent() + b.leadingExponent();
    if ((p >> 127) != 0) return Ext::fromWide(negative, e + 1, p, false);
    return Ext::fromWide(negative, e, p << 1, false);
}

constexpr Ext operator/(Ext a, Ext b) {
    const bool negative = a.isNegative() != b.isNegative();
    if (a.isNaN()) return a.quieted();
    if (b.isNaN()) return b.quieted();
    if (a.isInf()) return b.isInf() ? Ext::defaultNaN() : Ext::infinity(negative);
    if (b.isInf()) return Ext::raw(negative ? Ext::kSignBit : 0, 0);
    if (b.isZero()) return a.isZero() ? Ext::defaultNaN() : Ext::infinity(negative);
    if (a.isZero()) return Ext::raw(negative ? Ext::kSignBit : 0, 0);
    const std::uint64_t sa = a.normalizedSignificand(), sb = b.normalizedSignificand();
    int e = a.leadingExponent() - b.leadingExponent();
    // A 64-bit quotient q with its top bit set, and the remainder r: the
    // exact quotient is q + r / sb, so 2r against sb decides the rounding.
    Ext::Wide n = Ext::Wide{sa} << 64;
    if (sa >= sb) {
        n >>= 1;
    } else {
        --e;
    }
    const auto q = static_cast<std::uint64_t>(n / sb);
    const auto r = static_cast<std::uint64_t>(n % sb);
    // Below q, a stand-in for r / sb that compares with one half as it does
    // and is nonzero when it is.
    std::uint64_t below = 0;
    if (r != 0) {
        const Ext::Wide twice = Ext::Wide{r} << 1;
        below = twice > sb ? (1ULL << 63) | 1 : twice == sb ? 1ULL << 63 : 1;
    }
    return Ext::fromWide(negative, e, (Ext::Wide{q} << 64) | below, false);
}

constexpr int Ext::compare(Ext a, Ext b) {
    if (a.isNaN() || b.isNaN()) return 2;
    if (a.isZero() && b.isZero()) return 0;
    if (a.isNegative() != b.isNegative()) return a.isNegative() ? -1 : 1;
    const auto ka = (Wide{static_cast<std::uint16_t>(a.se_ & kExponentMask)} << 64) | a.sig_;
    const auto kb = (Wide{static_cast<std::uint16_t>(b.se_ & kExponentMask)} << 64) | b.sig_;
    if (ka == kb) return 0;
    const bool less = ka < kb;
    return (less != a.isNegative()) ? -1 : 1;
}

// ---------------------------------------------------------------- functions

constexpr bool isnan(Ext x) { return x.isNaN(); }
constexpr bool isinf(Ext x) { return x.isInf(); }
constexpr bool isfinite(Ext x) { return !x.isNaN() && !x.isInf(); }
constexpr bool signbit(Ext x) { return x.isNegative(); }
constexpr Ext fabs(Ext x) { return x.isNegative() ? -x : x; }

// The binary exponent of the leading bit; FP_ILOGB0 for zero, FP_ILOGBNAN
// for a NaN, INT_MAX for an infinity.
constexpr int ilogb(Ext x) {
    if (x.isNaN()) return FP_ILOGBNAN;
    if (x.isInf()) return INT_MAX;
    if (x.isZero()) return FP_ILOGB0;
    return x.leadingExponent();
}

// The nearest integer, ties to even; the sign of a zero result is kept.
constexpr Ext nearbyint(Ext x) {
    if (x.isNaN()) return x + Ext{};  // quieted
    if (x.isInf() || x.isZero() || x.leadingExponent() >= 63) return x;
    const Ext::Rounded r =
        Ext::roundSignificand(Ext::Wide{x.normalizedSignificand()} << 64, x.leadingExponent(), false, 64, 0);
    return Ext::fromInteger(x.isNegative(), r.m);
}

// The natural logarithm, correctly rounded (console/ext.cpp). Zero gives
// -inf, a negative number or NaN a NaN, +inf itself, 1 gives +0.
Ext log(Ext x);
// How many precisions the logarithm of x took (1 for most arguments, 0 for
// the special ones): the retry made visible to tests.
int logPrecisionsTried(Ext x);

}  // namespace numeric
