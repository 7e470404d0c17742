// The texts of --help and --version.
#include "app/command_line.h"

namespace {

constexpr std::string_view kHelpText =
    "Usage: pipehead [--record FILE] [--answers FILE] [--save-answers FILE]\n"
    "       pipehead -h | --help | --version\n"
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
    "                    may take F10 for its menu bar unless that is turned off;\n"
    "                    an F10 among keys pasted into the help screen, read\n"
    "                    before that screen is left, is an ordinary key\n"
    "  Ctrl+\\            is Ctrl+Break (Linux terminals send none; the Windows\n"
    "                    console has the real key too): ends the program at\n"
    "                    once, without a message; on the opening help screen,\n"
    "                    when the next key is read\n"
    "  Ctrl+C            is an ordinary key (code 3)\n"
    "\n"
    "When standard input is not a terminal, keystrokes are read from it, nothing\n"
    "is drawn, and the final screen is written to standard output as 25 lines.\n"
    "NO_COLOR set to a non-empty value turns the colours off. At a terminal with\n"
    "standard output elsewhere (pipehead > result.txt), the final screen is\n"
    "written there too at the end.\n"
    "\n"
    "--record FILE appends to FILE (never truncated) a caption line and the\n"
    "screen's 25 lines each time \"More pipe (y/n) ?\" or \"New gpm (y,n)?\" is\n"
    "asked and at the end (F10, Ctrl+Break, end of input, error report). With\n"
    "a script, FILE - is standard output, before the final screen.\n"
    "\n"
    "--save-answers FILE writes every answer as it is given, one line each: the\n"
    "question as the screen shows it, with its \"? \", then the entry. --answers\n"
    "FILE replays such a file (edited, say; at most 64 MiB) before the keyboard\n"
    "takes over: at each question its next line must carry that question, or\n"
    "the replay stops there. To fix a typo: edit its line, then pipehead\n"
    "--answers old.txt --save-answers new.txt, and carry on at the keyboard.\n"
    "\n"
    "What is computed: the friction factor is one pass of the Colebrook\n"
    "iteration in natural-log form with the factor 0.86, not a converged\n"
    "solution (2.4 % high for 2.067 in steel at 100 gpm, up to about 25 % high\n"
    "at low turbulent Reynolds numbers, about 3 % low where a second pass runs).\n"
    "The water properties fit about 32 to 212 F; the roughness is in feet. An\n"
    "entry that is not a number is 0, a comma ends a number (1,500 is 1), only\n"
    "0 ends a list, a negative entry subtracts; answers are lower-case letters.\n"
    "\n"
    "Exit status: 0 after F10, Ctrl+Break or the end of the input; 5, 6 or 11\n"
    "after a run-time error report; 1 when the program cannot start; 2 for a\n"
    "wrong argument, a FILE that cannot be opened or read, one FILE for both\n"
    "--answers and --save-answers, for --record and --save-answers or for\n"
    "--answers and --record, or a --record or --save-answers FILE that is\n"
    "standard input or output (a file or the terminal) or the terminal drawn\n"
    "on; 3 when output or input failed (the final screen, a --record or\n"
    "--save-answers write, this text or the version could not be written, or\n"
    "standard input could not be read; a message on standard error says why)\n"
    "unless an error report's number or a signal's status applies; 4 when the\n"
    "--answers FILE did not fit (after all of those); 128+n when ended by\n"
    "signal n.\n"
    "\n"
    "The manual page (man pipehead) and the README tell more.\n";

}  // namespace

// The view points at a literal, which lasts as long as the program, so a caller may keep it
// without a copy.
std::string_view helpText() { return kHelpText; }

// Returns a string of its own, unlike helpText. answerCommandLine may pass it on as a view, since
// the temporary lives until writeAsked has returned; a view stored from this call would dangle
// after the statement.
std::string versionText() {
    // PIPEHEAD_VERSION has to be defined as a quoted string, because the compiler joins it with
    // the literals on either side; undefined or unquoted, it stops the build. The space before it
    // matters too: written right against the closing quote, the name would be read as a literal
    // suffix and not as the macro.
    return "pipehead " PIPEHEAD_VERSION
           "\n"
           "Copyright (C) 2026 the pipehead developers\n";
}
