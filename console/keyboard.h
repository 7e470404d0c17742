// The keyboard queue between the key interception and the calculator's
// thread, the console's one-key buffer, and the blocking wait for keys.
//
// Key presses are fed either by a reader thread (a real terminal) or, where
// there is no timing to go by (standard input that is not a terminal, tests),
// by a feeder the wait calls on the calculator's thread whenever it needs one
// more key press. Either way every press goes through interceptKeyPress
// (traps.h) at the moment it is read.
//
// The hand-off between the two threads. Every change the calculator's wait
// must look at (a key queued, a break or a trap mark, the end of the input,
// a repaint request) bumps one 32-bit word, and the wait sleeps on that word
// with the value it saw before it looked at its condition, so no change is
// missed between the look and the sleep. Only a change made while the wait
// is asleep, or about to sleep, costs a wake-up call; a typed key costs the
// reader one wake and the calculator one sleep. On Linux the word is a futex
// and nothing on either side takes a lock that the other can hold for long
// (the queue's lock guards a handful of instructions). Elsewhere the same
// word is waited on with a mutex and a condition variable; a platform with a
// native wait on an address (WaitOnAddress) puts it in sleepUntilChanged and
// wakeSleeper of keyboard.cpp, the only two places that know the form.
//
// The queue is bounded by its reader, not by a refusal: a reader waits in
// waitForKeyQueueRoom before each read of the terminal, so at most
// kKeyQueueLimit keystrokes plus one read's worth are ever queued, and the
// rest waits in the terminal's own input buffer. queueKeystroke itself never
// blocks (a feeder or a test may queue from the calculator's thread).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

#include "console/keystroke.h"

inline constexpr std::size_t kKeyQueueLimit = 4096;

// --- queue (thread-safe) ---
void queueKeystroke(Keystroke key);        // interception side
bool takeQueuedKeystroke(Keystroke& key);  // calculator side; false when empty
void discardQueuedKeystrokes();
bool keystrokeQueued();

// Reader side: returns once fewer than kKeyQueueLimit keystrokes wait
// (true), or once `quit` is set and releaseKeyQueueRoomWait() has been
// called (false). Sleeps without using CPU meanwhile.
bool waitForKeyQueueRoom(const std::atomic<bool>& quit);
void releaseKeyQueueRoomWait();

// --- one-key buffer (calculator thread only) ---
bool oneKeyBufferFull();
void fillOneKeyBuffer(Keystroke key);
Keystroke takeOneKeyBuffer();
void emptyOneKeyBuffer();

// --- notices from the input side ---
void signalInputEnded();  // end of file, hangup or read error on the keyboard
bool inputEnded();
// The terminal needs drawing again (resize, resume). Async-signal-safe where
// the hand-off is a futex (Linux): a signal handler may call it.
void requestRepaint();
// Wakes a blocked wait so it looks at its condition again (after a break or
// a trap mark changed).
void wakeKeyWait();

// --- the wait ---
// Synchronous feeder: reads and intercepts one more key press; returns false
// at the end of input. With no feeder set, the wait sleeps until the reader
// thread queues a key or wakes it.
using KeyFeeder = std::function<bool()>;
void setKeyFeeder(KeyFeeder feeder);

// Called on the calculator's thread whenever a repaint was requested while
// waiting (set by the platform; may be empty).
void setRepaintHandler(std::function<void()> handler);

// Blocks, without using CPU, until `ready()` is true or the input has ended.
// Returns ready(). `ready` is evaluated on the calculator's thread.
bool waitForKeyboard(const std::function<bool()>& ready);
