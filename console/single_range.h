// The edge of the single-precision range, shared by every store into a
// float: the store of a computed value and the store of an entered number.
#pragma once

#include <limits>

#include "console/ext.h"

// Values from here on round to infinity: FLT_MAX plus half of its last place
// (the tie goes to the even neighbour, which is 2^128), 0x1.ffffffp127.
inline constexpr numeric::Ext kFloatOverflowFrom = numeric::Ext::fromBits(0x3FFF + 127, 0xFFFFFF8000000000);
static_assert(kFloatOverflowFrom == numeric::Ext(std::numeric_limits<float>::max()) + numeric::Ext(0x1p103f));
