// A file-size limit of 0 (ulimit -f 0) from the start: every write into a
// file goes past it, the first too, whatever it writes (the help text, an
// argument's error, the first saved answer or snapshot, the final screen).
// Each fails and is told ("File too large"), with the status of a failed
// write; none ends the program by the kernel's SIGXFSZ (status 153).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/headless_run.h"
#include "tests/e2e/pty_session.h"

namespace {

constexpr const char* kFile = "FILE";  // stands for the scratch file in `args`

struct LimitCase {
    const char* name;
    std::vector<std::string> args;
    bool input;                                           // the script of a short run on standard input (else none)
    enum class Into { kArgument, kOutput, kError } into;  // where the file is
    int status;
    std::string what;  // what could not be written; empty: nothing is told
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class FileSizeLimitZero : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimitZero, FailsTheFirstWriteWithFileTooLarge) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's runtime writes a file of its own before main, and dies of SIGXFSZ there";
#endif
    const LimitCase& c = GetParam();
    ScratchDir dir;
    const std::string file = dir.file("out.txt");
    const std::string keys = c.input ? " " + std::string(kWorkedFirstSection) + std::string(xterm::kF10) + "n\r" : "";
    Launch launch{keys, c.args, {}, 022, 0ULL, {}, {}};
    for (std::string& a : launch.args)
        if (a == kFile) a = file;
    if (c.into == LimitCase::Into::kOutput) launch.outputFile = file;
    if (c.into == LimitCase::Into::kError) launch.errorFile = file;

    const ProgramRun run = runHeadless(launch);
    EXPECT_EQ(run.status, c.status) << "153 is a death by SIGXFSZ";
    if (c.what.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        const std::string named = c.into == LimitCase::Into::kArgument ? " '" + file + "'" : "";
        EXPECT_EQ(run.err, "pipehead: cannot write " + c.what + named + ": File too large\n");
    }
    EXPECT_EQ(readFile(file), "") << "nothing gets past a limit of 0";
    if (c.input && c.into == LimitCase::Into::kArgument) {
        EXPECT_EQ(run.out, runHeadless(keys).out) << "the final screen is shown all the same";
    }
}

using Into = LimitCase::Into;

INSTANTIATE_TEST_SUITE_P(
    Writes, FileSizeLimitZero,
    ::testing::Values(
        LimitCase{"SavedAnswers", {"--save-answers", kFile}, true, Into::kArgument, 3, "the saved answers"},
        LimitCase{"Record", {"--record", kFile}, true, Into::kArgument, 3, "the record"},
        LimitCase{"HelpText", {"--help"}, false, Into::kOutput, 3, "the help text to standard output"},
        LimitCase{"VersionText", {"--version"}, false, Into::kOutput, 3, "the version text to standard output"},
        LimitCase{"FinalScreen", {}, true, Into::kOutput, 3, "the final screen to standard output"},
        // Its message would go into the file: it is lost, the status stays.
        LimitCase{"ArgumentError", {"--no-such-option"}, false, Into::kError, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
