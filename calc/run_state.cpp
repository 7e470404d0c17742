// The calculator's one record and its reset.
#include "calc/run_state.h"

RunState runState;

void resetRunState() { runState = RunState{}; }
