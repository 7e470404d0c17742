// The fewest bytes that take a terminal from one screen to the next, worked
// out from what the terminal shows (the emulator's screens), not from how
// pipehead's renderer composes its output.
//
// A frame is the change from the screen before to the screen after (one key
// and all the output it caused, or the start-up). A cell has changed when it
// looks different: its character, and for a non-blank character its colour
// and blink; the background of any cell. The minimum of a frame is
//
//   - the UTF-8 bytes of every changed cell's character (a blank is a space);
//   - for every run of changed cells (next to each other in one row), one
//     cursor placement to its first cell, at the cost of the shortest way
//     there: nothing when the cursor already stands there, one byte for BS
//     or CR, else the shortest of CUP, CHA, VPA and the relative moves; or,
//     when that is shorter, the unchanged cells between the cursor and the
//     run on the same row written again (where the pen suits them all);
//   - one SGR for every change of colour between one changed cell and the
//     next, in the shortest form (only the attributes that change, or a
//     reset and the ones wanted), starting from the terminal's pen;
//   - the cursor to where it stands after the frame, when it is visible
//     there, and 6 bytes when it is shown or hidden;
//
// taking the smaller of that and the same against a blank screen after an
// erase of the whole display (CSI 2 J, 4 bytes, in the background that most
// blank cells have). Runs are taken in reading order, so the cursor moves
// forward through the frame.
#pragma once

#include <cstddef>

#include "bench/pty_figures.h"

std::size_t minimumFrameBytes(const Snapshot& before, const Snapshot& after);
