/*
 * Carries values between the compiler's long double and the program's extended type, so tests can
 * compare the two. Going in, a value is cut into a 128-bit window plus a sticky bit, and fromWide
 * does the only rounding; going out, it is rebuilt from significand and exponent. On x87 builds a
 * static initializer sets the unit's control word before main runs.
 */
#include "tests/ext_reference.h"

#include <cmath>
#include <cstdio>

using numeric::Ext;

Ext toExt(long double value) {
    if (std::isnan(value)) return Ext::defaultNaN();
    if (std::isinf(value)) return Ext::infinity(value < 0);
    // Zero has no leading bit to scale by, and only signbit tells -0 from 0.
    if (value == 0) return std::signbit(value) ? -Ext{} : Ext{};
    int e = 0;
    long double m = std::frexp(std::fabs(value), &e);  // [0.5, 1)
    // The first 64 bits, the next 64, and whether any lie beyond.
    m = std::ldexp(m, 64);
    const long double hiPart = std::trunc(m);
    const auto hi = static_cast<std::uint64_t>(hiPart);
    m = std::ldexp(m - hiPart, 64);
    const long double loPart = std::trunc(m);
    const auto lo = static_cast<std::uint64_t>(loPart);
    const bool sticky = m != loPart;
    const Ext::Wide wide = (Ext::Wide{hi} << 64) | lo;
    // The window's top bit weighs 2^(e-1): for 1.0, frexp gives 0.5 and e = 1, so hi is 2^63 and
    // the exponent passed is 0.
    return Ext::fromWide(value < 0, e - 1, wide, sticky);
}

long double fromExt(Ext value) {
    if (isnan(value)) return NAN;
    if (isinf(value)) return signbit(value) ? -INFINITY : INFINITY;
    if (value.isZero()) return signbit(value) ? -0.0L : 0.0L;
    const long double m = static_cast<long double>(value.normalizedSignificand());
    // The normalized significand lies in [2^63, 2^64), hence the 63 taken off.
    const long double magnitude = std::ldexp(m, value.leadingExponent() - 63);
    return signbit(value) ? -magnitude : magnitude;
}

Ext nextTowardZero(Ext value) { return Ext::fromBits(value.signExponent(), value.significand() - 1); }

Ext powerOfTwo(int e) { return Ext::fromWide(false, e, Ext::Wide{1} << 127, false); }

#if PIPEHEAD_X87_REFERENCE

std::uint16_t x87ControlWord() {
    std::uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void setX87ControlWord(std::uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

void setX87ExtendedPrecision() {
    const auto old = x87ControlWord();
    // Both fields are cleared before the new values go in; the other bits, exception masks among
    // them, stay as they were.
    setX87ControlWord(static_cast<std::uint16_t>((old & ~(kX87PrecisionMask | kX87RoundingMask)) | kX87Precision64 |
                                                 kX87RoundNearest));
}

namespace {
// Before any test: the tests run on the main thread.
[[maybe_unused]] const bool kReferenceReady = (setX87ExtendedPrecision(), true);
}  // namespace

#endif

namespace numeric {
std::ostream& operator<<(std::ostream& out, const Ext& value) {
    char text[80];
    // 21 significant digits are enough to tell any two 64-bit significands apart.
    std::snprintf(text, sizeof text, "%.21Lg [%04x %016llx]", fromExt(value), value.signExponent(),
                  static_cast<unsigned long long>(value.significand()));
    return out << text;
}
}  // namespace numeric
