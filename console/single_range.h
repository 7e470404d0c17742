// The edge of the single-precision range, shared by every store into a
// float: the store of a computed value and the store of an entered number.
#pragma once

#include <limits>

// Values from here on round to infinity: FLT_MAX plus half of its last place
// (the tie goes to the even neighbour, which is 2^128).
inline constexpr long double kFloatOverflowFrom = 0x1.ffffffp127L;
static_assert(kFloatOverflowFrom == static_cast<long double>(std::numeric_limits<float>::max()) + 0x1p103L);
