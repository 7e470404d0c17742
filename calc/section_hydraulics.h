// A section's hydraulics worked out again, off the screen: the same steps
// as computeSection (calc/hydraulics.cpp, one sequence of the formulas of
// calc/formulas.h), on a scratch record, by either friction law, with
// nothing shown, no step marked and no poll. The report gives the other
// law's factors with it, and the system curve recalculates every section at
// other flows.
#pragma once

#include "calc/friction_law.h"
#include "calc/run_state.h"

// Works out `s`'s section as computeSection would with `law` in use: the
// Reynolds number to the section head, the running totals (totalHeadLossFt,
// totalElevFt) and, when morePipe is 0, firstVelocityFps. The result is the
// first arithmetic fault of the work (5, 6, 11) or 0; the run's own pending
// fault is as it was before.
int computeSectionAside(RunState& s, FrictionLaw law);

// Some other work in the formulas, off the screen: runs `work` with the run's
// pending fault set aside; its own first fault, or 0.
template <class Work>
int asideFromTheRun(Work&& work);

#include "console/float_fault.h"

template <class Work>
int asideFromTheRun(Work&& work) {
    const int runs = pendingFloatFault();
    clearFloatFault();
    work();
    const int own = pendingFloatFault();
    clearFloatFault();
    if (runs != 0) recordFloatFault(runs);
    return own;
}
