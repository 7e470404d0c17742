// The runner: what every entry point (the terminal's main.cpp, the Windows
// console's windows_main.cpp, the web builds' browser_main.cpp and
// node_main.cpp) does alike. It sets up the host they chose
// (console/host.h) in the one order that leaves every way out safe,
// runs the console and the calculator to the end, gives the screen back,
// and writes what the user asked for to standard output, reporting a
// failed write.
//
// Start-up failures keep the console's historic texts, on standard output
// without a line end, status 1:
//   "No DOS 2.0+"      the host cannot drive its screen (Host::kCannotDrive)
//   "Program too big"  what the host needs at start cannot be had
//                      (Host::kNoResources, or no memory)
// A screen smaller than 80x25 gives a one-line message on standard error,
// status 1.
#pragma once

#include <optional>
#include <string_view>

#include "app/command_line.h"
#include "files/report_files.h"

class Host;

// The program's own handlers, put in place first thing in main, before
// anything can fail: an exception that nobody catches gives the screen back
// (once a host has it) and says what it was on standard error, where the C++
// runtime would say its own words.
void setUpProgramHandlers();

// The run the command line asked for: the files it names (--record,
// --answers, --save-answers) opened first, so that one that cannot be had
// gives status 2 before anything is drawn; then the program on `host` (set
// up, run and given back; a start-up failure ends the process there), or
// the headless run over `inFd` (keystrokes from it, the final screen on
// standard output; a failed read or write is reported and gives status 3
// unless the end's own status applies); then the files' say in the status
// (files/run_files.h). The locale is set before: the record's glyphs follow
// it. Every call is a run of its own: the console, the run and the files
// are made for it and gone at its end, so a host may run the program again
// (the page does).
// `reportChanged` (none: no one) is told the run's report each time it
// changes (the page draws and saves it).
int runAsAsked(const CommandLine& line, Host& host, RunReports::Watcher reportChanged = nullptr);
int runAsAsked(const CommandLine& line, int inFd);

// A start-up failure's text (above) on standard output, then the end with
// status 1.
[[noreturn]] void failStartup(std::string_view message);

// The command line: a wrong argument (reported by the parser), or the help
// or version text written to standard output, gives the exit status; nothing
// when the program is to run, with `line` filled in.
std::optional<int> answerCommandLine(int argc, char** argv, CommandLine& line);
