// The real program run headless: a script on standard input (a pipe), its
// standard output and error read until they close, its status; and a
// scratch directory for the files a run writes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // 128 + signal for a death by a signal
    std::string out, err;
};

struct Launch {
    std::string input;
    std::vector<std::string> args;
    std::set<int> closed;  // standard descriptors closed before the exec
    mode_t umask = 022;
    std::optional<unsigned long long> fileSizeLimit =
        std::nullopt;                          // bytes the program may write into a file (none: no limit)
    unsigned long long addressSpaceLimit = 0;  // bytes of address space the program may have (0: no limit)
    // A file made the program's standard input instead of the pipe of
    // `input` (< FILE), and files made its standard output or error
    // (created or emptied; empty: the pipe).
    std::string inputFile = {}, outputFile = {}, errorFile = {};
};

// The program with `input` on standard input (a pipe, closed after it);
// standard output and error (the pipes of those not sent to a file) are read
// until they close.
ProgramRun runHeadless(const Launch& launch);
ProgramRun runHeadless(std::string input, std::vector<std::string> args = {});

// A directory of its own for each test, removed with what it holds.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
