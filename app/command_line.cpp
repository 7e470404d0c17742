#include "app/command_line.h"

#include <cstdio>

bool parseCommandLine(int argc, char** argv, CommandLine& line) {
    bool chosen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        CommandLine::Action action;
        if (arg == "--help" || arg == "-h") {
            action = CommandLine::Action::kHelp;
        } else if (arg == "--version") {
            action = CommandLine::Action::kVersion;
        } else {
            std::fprintf(stderr, "pipehead: unknown argument '%s' (try pipehead --help)\n", argv[i]);
            return false;
        }
        if (!chosen) line.action = action;
        chosen = true;
    }
    return true;
}
