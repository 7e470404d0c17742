// A check of the bytes a program sent to its terminal: only pipehead's own
// sequences (cursor moves, SGR, erase, cursor shown/hidden), BS, CR, LF after
// CR, CAN and well-formed UTF-8 characters that are not C1 controls. A typed
// control code or escape sequence that reached the terminal raw shows here.
#pragma once

#include <string>
#include <string_view>

// The first thing in `out` that is not the program's own, with where it
// stands; empty when there is none.
std::string foreignOutput(std::string_view out);

// Bytes made readable: printable ASCII as it is, the rest as \xNN.
std::string shown(std::string_view bytes);
