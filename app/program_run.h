// What both entry points (the terminal's main.cpp and the Windows console's
// windows_main.cpp) do alike once their platform is set up: run the console
// and the calculator to the end, run headless over standard input, and write
// what the user asked for to standard output, reporting a failed write.
#pragma once

#include <optional>
#include <string_view>

#include "app/command_line.h"

// Runs the console and the calculator until the program ends; its status.
int runProgram();

// The headless run: keystrokes from standard input, the final screen on
// standard output; a failed read or write is reported and gives status 3
// unless the end's own status applies. `noMemory`, which never returns,
// ends a start-up that cannot have the memory it needs ("Program too big" in
// the platform's way).
int runHeadless(int inFd, void (*noMemory)());

// The final screen as the headless mode writes it, to standard output (a run
// at the terminal or console with its output elsewhere keeps it so); the
// status after it.
int writeFinalScreen(int status);

// The command line: a wrong argument (reported by the parser), or the help
// or version text written to standard output, gives the exit status; nothing
// when the program is to run, with `line` filled in.
std::optional<int> answerCommandLine(int argc, char** argv, CommandLine& line);

// An exception nobody caught, after the platform has given the screen back:
// a word on standard error, then the usual abort.
[[noreturn]] void dieOfUncaughtException();
