// The keyboard queue of the current console, between the key interception
// and the calculator (the one-key buffer after it is program control's).
// It lives on the calculator's thread: a host's wait (console/host.h) reads
// the keys and intercepts them there.
//
// The queue is bounded by its reader, not by a refusal: a host reads no
// more keys while kKeyQueueLimit keystrokes wait, and reads at most
// keyQueueRoom() bytes or events at a time, so the rest of a long paste
// waits in the terminal's own input buffer. queueKeystroke itself never
// refuses (a test may queue as many as it likes).
#pragma once

#include <cstddef>

#include "console/keystroke.h"

inline constexpr std::size_t kKeyQueueLimit = 4096;

void queueKeystroke(Keystroke key);        // interception side
bool takeQueuedKeystroke(Keystroke& key);  // calculator side; false when empty
void discardQueuedKeystrokes();
bool keystrokeQueued();
// How many more keystrokes the queue takes before it is at its limit.
std::size_t keyQueueRoom();
