// The texts of --help and --version.
#include "app/command_line.h"

namespace {

constexpr std::string_view kHelpText =
    "Usage: pipehead [-h | --help | --version]\n"
    "\n"
    "A full-screen calculator of head loss and pumping power for incompressible\n"
    "flow through pipe sections in series (US customary units). It needs a\n"
    "terminal of at least 80x25.\n"
    "\n"
    "Keys:\n"
    "  Enter             finishes an entry (an empty entry is 0 or an empty answer)\n"
    "  Backspace, Left   erase the last character; Esc erases the whole entry\n"
    "  F10               ends the program once the opening help screen has been\n"
    "                    left, after the entry in progress is finished with Enter\n"
    "                    (Shift, Ctrl or Alt with F10 do the same); gnome-terminal\n"
    "                    may take F10 for its menu bar unless that is turned off\n"
    "  Ctrl+\\            is Ctrl+Break (terminals send none): ends the program at\n"
    "                    once, without a message\n"
    "  Ctrl+C            is an ordinary key (code 3)\n"
    "\n"
    "When standard input is not a terminal, keystrokes are read from it, nothing\n"
    "is drawn, and the final screen is written to standard output as 25 lines.\n"
    "NO_COLOR set to a non-empty value turns the colours off.\n"
    "\n"
    "Exit status: 0 after F10, Ctrl+Break or the end of the input; 5, 6 or 11\n"
    "after a run-time error report; 1 when the program cannot start; 2 for a\n"
    "wrong argument; 3 when output or input failed (the final screen, this text\n"
    "or the version could not be written, or standard input could not be read;\n"
    "a message on standard error says why) unless an error report's number or\n"
    "a signal's status applies; 128+n when ended by signal n.\n";

}  // namespace

std::string_view helpText() { return kHelpText; }

std::string versionText() {
    return "pipehead " PIPEHEAD_VERSION
           "\n"
           "Copyright (C) 2026 the pipehead developers\n";
}
