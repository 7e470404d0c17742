#include "app/command_line.h"

#include <cstdio>

namespace {

constexpr std::string_view kRecordOption = "--record";

// --record FILE or --record=FILE: the file's name into `line`, `i` past it.
bool takeRecordOption(int argc, char** argv, int& i, CommandLine& line) {
    const std::string_view arg = argv[i];
    std::string_view path;
    if (arg.size() > kRecordOption.size()) {
        path = arg.substr(kRecordOption.size() + 1);
    } else if (i + 1 < argc) {
        path = argv[++i];
    } else {
        std::fprintf(stderr, "pipehead: --record needs a file name (try pipehead --help)\n");
        return false;
    }
    if (path.empty() || !line.recordPath.empty()) {
        std::fprintf(stderr, "pipehead: --record takes one file name, given once (try pipehead --help)\n");
        return false;
    }
    line.recordPath = path;
    return true;
}

bool isRecordOption(std::string_view arg) {
    return arg == kRecordOption || (arg.rfind(kRecordOption, 0) == 0 && arg[kRecordOption.size()] == '=');
}

}  // namespace

bool parseCommandLine(int argc, char** argv, CommandLine& line) {
    bool chosen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (isRecordOption(arg)) {
            if (!takeRecordOption(argc, argv, i, line)) return false;
            continue;
        }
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
