// The run on the Windows console: the start-up of the console platform, the
// program, and the console given back on every way out.
//
// Start-up failures keep the console's historic texts, on standard output
// without a line end, status 1:
//   "No DOS 2.0+"      no console screen can be had (standard output is not
//                      one and CONOUT$ cannot be opened), or its modes cannot
//                      be read or set
//   "Program too big"  no event, no thread for the keyboard reader, no memory
// A visible window smaller than 80x25 gives the one-line message of the
// terminal build on standard error, status 1.
#pragma once

#include <string_view>

// Whether standard input, standard output is a console (GetConsoleMode
// succeeds on it). Output elsewhere makes the program draw on CONOUT$.
bool standardInputIsConsole();
bool standardOutputIsConsole();

// Standard input and output in binary mode (no CR LF translation), for the
// headless run: the same bytes in give the same screen out.
void useBinaryStandardStreams();

// Writes `message` to standard output, gives the console back, ends with 1.
[[noreturn]] void failWindowsStartup(std::string_view message);

// Runs `program` (the console and the calculator; it returns the status of
// the end) on the console; the status.
int runOnConsole(int (*program)());
