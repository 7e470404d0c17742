/*
 * Holds the first recorded fault in one variable; reading it does not clear it.
 */
#include "console/float_fault.h"

namespace {
int pending = kNoFault;  // calculator thread only
}

void recordFloatFault(int number) {
    if (pending == kNoFault) pending = number;
}

int pendingFloatFault() { return pending; }

void clearFloatFault() { pending = kNoFault; }
