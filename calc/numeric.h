// The arithmetic of the calculator's formulas.
//
// Every operation inside a formula runs in the extended type (console/ext.h:
// 64-bit significand, round to nearest even, the same on every machine);
// every field of the record is a float, and only a formula's final result is
// rounded to float, when it is stored. The logarithm is correctly rounded.
//
//   ext(field)      a stored float, widened exactly
//   single(0.86f)   a constant with a fraction: the float nearest to its
//                   decimal, widened (0.86L would be a different number)
//   exact(12)       a small integer constant, exact
//   sq, cube, pow4  products at extended precision, never a library pow
//
// `float * float` is computed in float, so a formula widens its operands
// first; ext() and single() refuse anything but a float so that a double
// literal cannot slip in.
//
// Faults are recorded explicitly in console/float_fault.h, never by
// hardware traps or compiler flags, so they are the same on every machine:
//
//   div(a, b)              11 when b is 0 (0/0 included) or both are infinite
//   ln(x)                  5 when x is 0, negative or NaN
//   isLess, isEqual, ...   5 when an operand is NaN
//   store(v)               6 when the nearest float is infinite; also for a
//                          NaN, which can only arrive after an earlier fault
//                          and so never changes the number reported
//
// The first fault of a step wins; the checkFloatError that follows the step
// reports it before anything of the step is shown.
#pragma once

#include <limits>

#include "console/ext.h"
#include "console/float_fault.h"
#include "console/single_range.h"

namespace numeric {

constexpr Ext ext(float stored) { return stored; }
Ext ext(double) = delete;

constexpr Ext single(float constant) { return constant; }
Ext single(double) = delete;

constexpr Ext exact(int integer) { return integer; }

constexpr Ext sq(Ext x) { return x * x; }
constexpr Ext cube(Ext x) { return (x * x) * x; }
constexpr Ext pow4(Ext x) { return sq(x * x); }

inline Ext div(Ext a, Ext b) {
    if (b == 0 || (isinf(a) && isinf(b))) recordFloatFault(kFaultDivide);
    return a / b;
}

inline Ext ln(Ext x) {
    if (!(x > 0)) recordFloatFault(kFaultInvalid);  // 0, negative, NaN
    return log(x);
}

inline bool comparable(Ext a, Ext b) {
    if (isnan(a) || isnan(b)) {
        recordFloatFault(kFaultInvalid);
        return false;
    }
    return true;
}
inline bool isLess(Ext a, Ext b) { return comparable(a, b) && a < b; }
inline bool isLessOrEqual(Ext a, Ext b) { return comparable(a, b) && a <= b; }
inline bool isEqual(Ext a, Ext b) { return comparable(a, b) && a == b; }

inline float store(Ext value) {
    if (isnan(value)) {
        recordFloatFault(kFaultOverflow);
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (fabs(value) >= kFloatOverflowFrom) {
        recordFloatFault(kFaultOverflow);
        return signbit(value) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

}  // namespace numeric
