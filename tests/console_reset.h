// The console's way back to its start-up state, for tests, fuzz targets and
// benchmarks that run many cases in one process. The program starts in that
// state and never returns to it, so no product header declares these.
#pragma once

void resetKeyboard();  // console/input_wait.cpp: queue, one-key buffer and the notices as at start
void screenReset();    // console/screen.cpp: blank cells in 7 on 0, cursor 1,1, hidden, nothing dirty
