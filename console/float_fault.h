// The pending arithmetic fault of the current console: the number of the first floating-point fault
// since the last check, 0 when there is none. Faults are recorded explicitly
// by the arithmetic helpers (calc/numeric.h) and by the store of an entered
// number, never by hardware traps, so they are the same on every machine.
#pragma once

enum FloatFault : int {
    kNoFault = 0,
    kFaultInvalid = 5,   // ln of zero or a negative value, comparison with NaN
    kFaultOverflow = 6,  // a value beyond the range of its format, printing inf/NaN
    kFaultDivide = 11,   // division by zero, 0/0
};

void recordFloatFault(int number);  // keeps the first fault until it is cleared
int pendingFloatFault();
void clearFloatFault();
