// The wait for input: the one place the program blocks, and the frame
// boundary. Every wait for a key (a line entry, the help screen) comes here:
// first the display is brought up to date with the screen model, so the user
// sees every change before the program waits, then the host waits for input
// (console/host.h). Keys typed ahead or pasted are taken without a wait, so
// the frames they pass through are never drawn.
#pragma once

#include <functional>

// All of the current console (console_state.h), whose host's wait is the
// one used (none: a wait finds the input ended).

// Blocks, without using CPU, until `ready()` is true or the input has ended.
// Returns ready().
bool waitForKeyboard(const std::function<bool()>& ready);

// While replayed keys are taken (console/supplied_keys.h), every so many
// of them: a look at what the user has typed, without waiting, so that
// Ctrl+Break and F10 are heard during a long replay.
void lookForTypedKeysDuringReplay();

// --- what a host's wait hands over besides keys ---
// The end of the input (end of file, a hangup, a read error).
void signalInputEnded();
bool inputEnded();
// The screen needs drawing again (a resize, a resume): the wait repaints it
// before it looks at anything else.
void requestRepaint();
