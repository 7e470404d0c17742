// The calculator's current run and the reset of its record.
#include "calc/run_state.h"

Run* currentRunPointer = nullptr;

void resetRunState() { runState() = RunState{}; }
