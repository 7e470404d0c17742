// The command line: what the arguments ask for, and the texts of --help and
// --version.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calc/friction_law.h"

struct CommandLine {
    enum class Action { kRun, kHelp, kVersion };
    Action action = Action::kRun;
    std::string recordPath;                        // --record FILE (or --record=FILE); empty: none
    std::string answersPath;                       // --answers FILE: the answers replayed first
    std::string saveAnswersPath;                   // --save-answers FILE: every answer written there
    std::vector<std::string> reportPaths;          // --report FILE, any number of times
    FrictionLaw friction = FrictionLaw::kOnePass;  // --friction one-pass|colebrook
};

// Reads the arguments into `line`. False for a wrong argument, with a
// message on standard error (the program then ends with status 2). -h is
// --help. When more than one of them and --version is given, the first one
// counts.
bool parseCommandLine(int argc, char** argv, CommandLine& line);

// The texts written for --help and --version, each ending in a line end.
std::string_view helpText();
std::string versionText();
