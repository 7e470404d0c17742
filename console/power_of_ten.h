// Powers of ten at extended precision, built the one way both the number
// texts and the number conversion rely on: 10^(k mod 8), an exact integer,
// times those of 10^8, 10^16, 10^32, ..., 10^4096 that the bits of k call
// for, multiplied in ascending order, each product rounded to the extended
// type.
#pragma once

#include "console/ext.h"

// 10^k for 0 <= k; a k past the extended range gives infinity.
numeric::Ext powerOfTen(int k);

// The ten constants 10^8, 10^16, ..., 10^4096 (for their test).
const numeric::Ext* largePowersOfTen();
