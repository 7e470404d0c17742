// Keys supplied ahead of the keyboard: the keys of a replayed answer. The
// key waits take them before the one-key buffer is filled from the queue, so
// keys typed meanwhile wait in the queue behind them; Ctrl+Break and an
// armed F10 act on the typed keys as always (they never pass through here).
// Calculator's thread only.
#pragma once

#include <string_view>

#include "console/keystroke.h"

// Appends one keystroke per character code of `codes`: code 13 is Enter,
// code 0 the code 0 an extended key leaves in an entry.
void supplyKeystrokes(std::string_view codes);
bool keystrokeSupplied();
bool takeSuppliedKeystroke(Keystroke& key);  // false when none is left
void discardSuppliedKeystrokes();
