/*
 * Turns the arguments into a CommandLine, from left to right. parseCommandLine tries --friction,
 * then --report, then the options in kFileOptions, then the plain words, and hands an option with
 * a value to its take function. These share the index i by reference, so a value in the next
 * argument is used up there and the loop goes on after it. The first wrong argument prints one
 * message on standard error and stops the parse, with what came before it already stored in the
 * line.
 */
#include "app/command_line.h"

#include <cstdio>

namespace {

// The options that name a file, each given as OPTION FILE or OPTION=FILE.
struct FileOption {
    std::string_view name;
    std::string CommandLine::*path;
};
constexpr FileOption kFileOptions[] = {
    {"--record", &CommandLine::recordPath},
    {"--answers", &CommandLine::answersPath},
    {"--save-answers", &CommandLine::saveAnswersPath},
};

bool isOption(std::string_view arg, std::string_view name) {
    // The name must be followed by the end or '=', so --recording does not pass for --record.
    return arg == name || (arg.rfind(name, 0) == 0 && arg.size() > name.size() && arg[name.size()] == '=');
}

// The value of the option `name` at argv[i], given as OPTION VALUE or
// OPTION=VALUE, into `value`, `i` past it; when the command line ends first,
// a message that the option needs `what`.
bool takeValue(std::string_view name, const char* what, int argc, char** argv, int& i, std::string_view& value) {
    const std::string_view arg = argv[i];
    // isOption has matched by now, so a longer argument has '=' right after the name: in
    // --record=a.txt the name is 8 characters and the value starts at index 9. --record= gives an
    // empty value, which the file options refuse.
    if (arg.size() > name.size()) {
        value = arg.substr(name.size() + 1);
    } else if (i + 1 < argc) {
        // Taken as it stands, even with a leading dash: --record --help names a file called
        // --help.
        value = argv[++i];
    } else {
        const std::string shown(name);
        std::fprintf(stderr, "pipehead: %s needs %s (try pipehead --help)\n", shown.c_str(), what);
        return false;
    }
    return true;
}

// The file's name into `line`, `i` past it.
bool takeFileOption(const FileOption& option, int argc, char** argv, int& i, CommandLine& line) {
    std::string_view path;
    if (!takeValue(option.name, "a file name", argc, argv, i, path)) return false;
    std::string& kept = line.*option.path;
    // An empty path marks an option not given yet, so an empty name is refused, and a path already
    // there means a repeat.
    if (path.empty() || !kept.empty()) {
        const std::string name(option.name);
        std::fprintf(stderr, "pipehead: %s takes one file name, given once (try pipehead --help)\n", name.c_str());
        return false;
    }
    kept = path;
    return true;
}

// --friction's value into `line`, `i` past it.
bool takeFriction(int argc, char** argv, int& i, CommandLine& line, bool& given) {
    std::string_view value;
    if (!takeValue("--friction", "a law, one-pass or colebrook", argc, argv, i, value)) return false;
    // The friction field starts as kOnePass, so its value cannot tell whether the option was
    // given; this flag does.
    if (given) {
        std::fprintf(stderr, "pipehead: --friction is given once (try pipehead --help)\n");
        return false;
    }
    given = true;
    for (const FrictionLaw law : {FrictionLaw::kOnePass, FrictionLaw::kColebrook}) {
        if (value == frictionLawName(law)) {
            line.friction = law;
            return true;
        }
    }
    const std::string shown(value);
    std::fprintf(stderr, "pipehead: --friction takes one-pass or colebrook, not '%s' (try pipehead --help)\n",
                 shown.c_str());
    return false;
}

// --report's file into `line`, `i` past it (the option may be repeated).
bool takeReport(int argc, char** argv, int& i, CommandLine& line) {
    std::string_view path;
    if (!takeValue("--report", "a file name", argc, argv, i, path)) return false;
    if (path.empty()) {
        std::fprintf(stderr, "pipehead: --report needs a file name (try pipehead --help)\n");
        return false;
    }
    line.reportPaths.emplace_back(path);
    return true;
}

}  // namespace

bool parseCommandLine(int argc, char** argv, CommandLine& line) {
    bool chosen = false, frictionGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (isOption(arg, "--friction")) {
            if (!takeFriction(argc, argv, i, line, frictionGiven)) return false;
            continue;
        }
        if (isOption(arg, "--report")) {
            if (!takeReport(argc, argv, i, line)) return false;
            continue;
        }
        const FileOption* fileOption = nullptr;
        for (const FileOption& option : kFileOptions)
            if (isOption(arg, option.name)) fileOption = &option;
        if (fileOption) {
            if (!takeFileOption(*fileOption, argc, argv, i, line)) return false;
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
        // The loop goes on after --help or --version, so a wrong argument behind them still fails
        // the parse.
        if (!chosen) line.action = action;
        chosen = true;
    }
    return true;
}
