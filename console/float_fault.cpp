/*
 * Holds one fault number per console; recording 11 while 6 is pending leaves 6.
 */
#include "console/float_fault.h"

#include "console/console_state.h"

void recordFloatFault(int number) {
    int& pending = console().floatFault;
    if (pending == kNoFault) pending = number;
}

int pendingFloatFault() { return console().floatFault; }

void clearFloatFault() { console().floatFault = kNoFault; }
