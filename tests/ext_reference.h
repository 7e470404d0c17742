// The hardware's long double next to the program's extended type, for tests.
//
// Where long double is the x87 type (x86 with GCC or MinGW) it is the
// reference the program's type is checked against bit for bit; where it is
// IEEE binary128 (ARM64, s390x) it still holds every extended value
// exactly, so the exact decimal conversions of printf serve as the oracle
// of the number texts on every CPU.
#pragma once

#include <cstdint>
#include <ostream>

#include "console/ext.h"

#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
#define PIPEHEAD_X87_REFERENCE 1
#else
#define PIPEHEAD_X87_REFERENCE 0
#endif

// A long double rounded to the nearest extended value (exact for the x87
// type; a binary128 value is rounded once, to nearest even).
numeric::Ext toExt(long double value);
// An extended value as a long double: exact where long double has at least
// 64 significant bits and a 15-bit exponent.
long double fromExt(numeric::Ext value);

// The neighbour toward zero of a finite value whose significand is not a
// power of two.
numeric::Ext nextTowardZero(numeric::Ext value);
// 2^e, rounded into the subnormals (or to zero) below the normal range.
numeric::Ext powerOfTwo(int e);

#if PIPEHEAD_X87_REFERENCE
// The x87 unit's control word on this thread. The reference needs 64-bit
// precision and round to nearest, which 64-bit Windows (and Wine) may not
// start the unit at: the test program sets it before any test runs.
std::uint16_t x87ControlWord();
void setX87ControlWord(std::uint16_t word);
void setX87ExtendedPrecision();
inline constexpr std::uint16_t kX87PrecisionMask = 0x0300, kX87Precision64 = 0x0300, kX87Precision53 = 0x0200;
inline constexpr std::uint16_t kX87RoundingMask = 0x0C00, kX87RoundNearest = 0x0000, kX87RoundToZero = 0x0C00;
#endif

namespace numeric {
// How gtest shows an extended value: its bits, and roughly its value.
std::ostream& operator<<(std::ostream& out, const Ext& value);
}  // namespace numeric
