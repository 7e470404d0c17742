// The x87 unit's control word on the calculator's thread. Every formula is
// evaluated in long double, which must be the 80-bit extended type with a
// 64-bit significand, rounded to nearest; the operating system does not
// always start the unit so (64-bit Windows may start it at 53 bits), so the
// reset sets it.
#pragma once

#include <cstdint>

// Precision control to 64 bits and rounding to nearest, exception masks as
// they are. True when the control word reads back so (always true where
// there is no x87 unit).
bool setExtendedPrecision();

// The control word as it stands, and a raw store of one (for tests); 0 and
// nothing where there is no x87 unit.
std::uint16_t x87ControlWord();
void setX87ControlWord(std::uint16_t word);

// Control word fields.
inline constexpr std::uint16_t kX87PrecisionMask = 0x0300, kX87Precision64 = 0x0300, kX87Precision53 = 0x0200;
inline constexpr std::uint16_t kX87RoundingMask = 0x0C00, kX87RoundNearest = 0x0000;
