// The program with a script on standard input instead of a terminal: the
// final screen on standard output, the keys acting where they were typed
// for, the same output every run; and the command-line arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/pipe_drain.h"
#include "tests/e2e/pty_session.h"

namespace {

// The outcome of one runScript call. `out` no longer holds the filler of a pipe that was full at
// the start.
struct ScriptRun {
    int status = -1;  // 128 + signal for a death by a signal
    std::string out, err;

    // A newline at the very end adds no empty last line, but blank rows before it are kept, so a
    // whole screen counts as 25 lines.
    std::vector<std::string> lines() const {
        std::vector<std::string> all;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    }
    // Rows count from 1 as on the screen. A row outside the output gives a marker text instead of
    // an out-of-range access, so the comparison fails with a readable message.
    std::string row(int r) const {
        const auto all = lines();
        return r >= 1 && r <= static_cast<int>(all.size()) ? all[r - 1] : "<no row " + std::to_string(r) + ">";
    }
};

// What the program's standard input and output are.
struct Stdio {
    // Each value picks what the child puts on descriptor 0; the pipe is created in every case and
    // simply goes unused for kDirectory and kClosed.
    enum class In {
        kPipe,                // the input, then its end
        kNonBlockingInParts,  // a non-blocking pipe; the input's second half comes 200 ms later
        kDirectory,           // a read fails with EISDIR
        kClosed,              // EBADF
    } in = In::kPipe;
    enum class Out {
        kPipe,
        kFullNonBlocking,  // a non-blocking pipe, already full, drained after 200 ms
        kDevFull,          // ENOSPC
        kClosed,           // EBADF
        // The error is seen as EPIPE because runScript ignores SIGPIPE and an ignored signal stays
        // ignored across execve.
        kReaderGone,       // a pipe with no reader: EPIPE
    } out = Out::kPipe;
};

// What fills the pipe of Out::kFullNonBlocking before the program starts;
// taken off the front of what is read.
std::string fillPipe(int fd) {
    std::string filler;
    // A block of 512 bytes is within PIPE_BUF, so a non-blocking write takes it whole or fails.
    // The loop therefore stops with less than one block of room left. The descriptor must be
    // non-blocking already, or the write to the full pipe would never return.
    const std::string block(512, '#');
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n <= 0) break;
        filler.append(block, 0, static_cast<std::size_t>(n));
    }
    return filler;
}

// Runs the program with `input` as its standard input (a pipe, then its end,
// unless `io` says otherwise).
ScriptRun runScript(std::string_view input, std::vector<std::string> args = {},
                    const std::vector<std::pair<std::string, const char*>>& env = {}, Stdio io = {}) {
    ::signal(SIGPIPE, SIG_IGN);  // the program may end before it has read everything
    // All six ends are close-on-exec; the child's dup2 copies are not. The program thus never
    // holds a write end of its own input, which would keep that input from ending.
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    // The flag belongs to the open pipe end, so the child's dup2 copy has it too. The write end
    // in[1] is a separate one and stays blocking for the parent.
    if (io.in == Stdio::In::kNonBlockingInParts) ::fcntl(in[0], F_SETFL, O_NONBLOCK);
    std::string filler;
    if (io.out == Stdio::Out::kFullNonBlocking) {
        ::fcntl(out[1], F_SETFL, O_NONBLOCK);
        filler = fillPipe(out[1]);
    }
    // The read end goes before the fork, so the child gets no copy of it and the pipe has no
    // reader from the program's first write on.
    if (io.out == Stdio::Out::kReaderGone) {
        ::close(out[0]);
        // Keeps a closed number, which a later open could reuse, from being handed to drainPipes.
        out[0] = -1;
    }
    // From here on `args` must not change: argv holds pointers into its strings, and execve reads
    // them in the child.
    args.insert(args.begin(), PIPEHEAD_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = programEnvironment(env);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal: /dev/tty is not the test's
        // Runs in the child only. What is set on 0 and 1 here survives the exec, since dup2 clears
        // close-on-exec on the copy.
        switch (io.in) {
            case Stdio::In::kPipe:
            case Stdio::In::kNonBlockingInParts: ::dup2(in[0], 0); break;
            case Stdio::In::kDirectory: ::dup2(::open("/", O_RDONLY | O_DIRECTORY), 0); break;
            case Stdio::In::kClosed: ::close(0); break;
        }
        switch (io.out) {
            case Stdio::Out::kPipe:
            case Stdio::Out::kFullNonBlocking:
            case Stdio::Out::kReaderGone: ::dup2(out[1], 1); break;
            case Stdio::Out::kDevFull: ::dup2(::open("/dev/full", O_WRONLY), 1); break;
            case Stdio::Out::kClosed: ::close(1); break;
        }
        ::dup2(err[1], 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // For kNonBlockingInParts an input of 101 bytes is split into 50 and 51; for the other kinds
    // half equals the full size, so the second part is empty and the pause is skipped.
    const std::size_t half = io.in == Stdio::In::kNonBlockingInParts ? input.size() / 2 : input.size();
    // Writes on after a short write and gives up at the first error, such as EPIPE once the
    // program has ended without reading everything. That is no failure of the test by itself.
    const auto writeInput = [&](std::string_view part) {
        for (std::string_view left = part; !left.empty();) {
            const ssize_t n = ::write(in[1], left.data(), left.size());
            if (n <= 0) break;
            left.remove_prefix(static_cast<std::size_t>(n));
        }
    };
    writeInput(input.substr(0, half));
    if (half < input.size()) {
        ::poll(nullptr, 0, 200);
        // By now the program has had time to use up the first half and meet an empty pipe that is
        // still open, which a non-blocking read reports as EAGAIN and not as the end.
        writeInput(input.substr(half));
    }
    ::close(in[1]);
    // Nothing is read from the full pipe during this pause, so the program gets the chance to run
    // into it before the draining starts.
    if (io.out == Stdio::Out::kFullNonBlocking) ::poll(nullptr, 0, 200);

    ScriptRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // When the outputs are not finished within the 20 seconds the program is killed, so the
    // waitpid below returns and the status becomes 128 + 9 = 137.
    if (!drainPipes(out[0], err[0], run.out, run.err, deadline)) ::kill(pid, SIGKILL);
    int st = 0;
    ::waitpid(pid, &st, 0);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    // A pipe keeps its order, so the filler must come out first and unchanged. Only then is it cut
    // off; for the other kinds of output it is empty and both lines do nothing.
    EXPECT_EQ(run.out.substr(0, filler.size()), filler);
    run.out.erase(0, filler.size());
    return run;
}

// A row of the calculator screen: the entry side padded to column 39, the
// result at column 40.
std::string row(std::string left, std::string_view right = "") {
    // A row without a result is not padded, as the expected rows carry no trailing blanks. With
    // one, "gpm? 150" (8 characters) gets 31 spaces, and the result starts at column 40. A left
    // side longer than 39 would be cut.
    if (right.empty()) return left;
    left.resize(39, ' ');
    return left + std::string(right);
}

const std::string kHyphens(75, '-');

// A Pipe ID of 0: the run ends in error report 11.
constexpr std::string_view kErrorReportScript = " 0\r100\r\r\r\r100\r\r\rs\r";

// Two sections, the totals, no pump, one new flow of 150 gpm; the input
// ends at the next "New gpm" question.
std::string twoSectionScript() {
    // The first space leaves the help screen. "y\r" asks for more pipe and "n\r" ends the
    // sections, the lone "\r" leaves the pump efficiency empty, and "y\r150\r" asks for a new flow
    // and gives it.
    return " " + std::string(kWorkedFirstSection) + "y\r" + std::string(kWorkedSecondSection) + "n\r" + "\r" +
           "y\r150\r";
}

TEST(Headless, TwoSectionCalculationLeavesItsFinalScreenOnStandardOutput) {
    const ScriptRun run = runScript(twoSectionScript());
    EXPECT_EQ(run.status, 0) << "the end of the input at a key wait ends like F10";
    EXPECT_EQ(run.err, "");
    // The screen as the second section and the new flow leave it. The figures can be checked
    // against each other: K piping is .0221131 * 250 * 12 / 4.026 = 16.4777; adding 68 * .0166145
    // + .5 gives the Section K of 18.1075; and 10 + 25 + 1.785103 gives the Section Head Loss of
    // 36.7851. Row 22 holds the question asked again, still unanswered, above the 150 from the
    // round before.
    const std::vector<std::string> expected = {
        "-------------------- Piping Head Loss and Pumping Power -------------------",
        "F10 ^ to exit               by Zerbanquilotten                  rev 7-09-02",
        "----------- Input Data ------------   --------------- Output --------------",
        row("Pipe ID (inches)? 4.026", "Reynolds Number= 69297.89"),
        row("Total pipe length= 250", "Fully turbulent ff= 1.66144713486623E-2"),
        row("Total K/ff= 68", "Turbulent flow"),
        row("Total specific K = .5", "Pipe friction factor= .0221131"),
        row("Same gpm in pipe (y,n)? y", "K piping= 16.47772"),
        row("Equipment head (feet)? 10", "Section K= 18.1075"),
        row("Elevation change (feet)? 25", "Velocity (ft/sec)= 2.51717"),
        row("Same type of pipe (y,n)? y", "Piping head loss (ft)= 1.785103"),
        row("Same temperature (y,n)? y", "Section Head Loss (ft)=  36.7851"),
        row("", "Velocity head (ft)=-1.317643"),
        row("", "Total head loss (ft)= 54.60888"),
        row("", "System delta (psi)= 23.66783"),
        "",
        "More pipe (y/n) ? n",
        kHyphens,
        "Pump efficiency %=?",
        "",
        kHyphens,
        row("New gpm (y,n)?", "Approx head loss= 91.61998"),
        row("gpm? 150", "System delta (psi)= 39.70868"),
        "",
        "",
    };
    // Compares the whole screen, so a missing, extra or shifted row fails as well as a wrong
    // number.
    EXPECT_EQ(run.lines(), expected) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "nothing is drawn";
}

TEST(Headless, SameScriptGivesTheSameOutputEveryRun) {
    const std::string script = twoSectionScript();
    const ScriptRun first = runScript(script);
    ASSERT_EQ(first.status, 0);
    // The first run counts as run 1, so i = 0 is reported as run 2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(runScript(script).out, first.out) << "run " << i + 2;
}

TEST(Headless, F10AfterTheDigitsOfAnEntryEndsTheProgramOnceThatEntryIsFinished) {
    // F10 on the help screen is any key; in the Pipe ID entry it is kept
    // for after Enter: the lengths typed after it are never asked for.
    const ScriptRun run = runScript(std::string(xterm::kF10) + "2.067" + std::string(xterm::kF10) + "\r100\r");
    // The status alone would not tell F10 from the plain end of the input, which gives 0 too; the
    // empty row 5 below shows that the program stopped before the length question.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.row(3), "----------- Input Data ------------   --------------- Output --------------");
    EXPECT_EQ(run.row(4), "Pipe ID (inches)? 2.067");
    EXPECT_EQ(run.row(5), "");
}

// One script and the one row to look at after it. `row` counts from 1, and `text` must equal the
// whole row, not just its start. Two suites below share the type.
struct EndCase {
    const char* name;
    std::string_view input;
    int row;
    std::string_view text;
};

class EndOfInput : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfInput, AtAKeyWaitEndsWithStatusZero) {
    const ScriptRun run = runScript(GetParam().input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.row(GetParam().row), GetParam().text) << run.out;
    // The screen is written in full even where its lower rows are blank.
    EXPECT_EQ(run.lines().size(), 25u);
}

// In the last case 1 answers the Pipe ID on row 4 and the bare Enter answers the length on row 5,
// so the input ends at the question on row 6.
INSTANTIATE_TEST_SUITE_P(Scripts, EndOfInput,
                         ::testing::Values(EndCase{"NothingAtAll", "", 24,
                                                   "                          Space key to continue"},
                                           EndCase{"InsideAnEntry", " 2.0", 4, "Pipe ID (inches)? 2.0"},
                                           EndCase{"AtTheNextPrompt", " 1\r\r", 6, "Valve K/ff?"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without timing, ESC followed by [ or O starts a sequence, ESC ESC and a
// sequence is Alt with that key, ESC and anything else is the Esc key and
// then that byte.
class UntimedEscape : public ::testing::TestWithParam<EndCase> {};

// The input comes from a pipe with no pauses, so each expected row depends only on the bytes that
// follow the ESC.
TEST_P(UntimedEscape, DecidesByTheNextByte) {
    const ScriptRun run = runScript(GetParam().input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.row(GetParam().row), GetParam().text) << run.out;
}

// Esc erases the entry, so 12, ESC, 3 leaves 3, and an ESC with nothing after it leaves the bare
// prompt. Left arrow takes off the last character, turning 12 into 1, with or without Alt. In the
// F10 case row 5 stays empty because the run ends at the Enter after 7, and the 100 is not used.
INSTANTIATE_TEST_SUITE_P(Scripts, UntimedEscape,
                         ::testing::Values(EndCase{"EscThenADigit",
                                                   " 12\x1b"
                                                   "3\r",
                                                   4, "Pipe ID (inches)? 3"},
                                           EndCase{"LeftArrow", " 12\x1b[D\r", 4, "Pipe ID (inches)? 1"},
                                           EndCase{"AltLeftArrow", " 12\x1b\x1b[D\r", 4, "Pipe ID (inches)? 1"},
                                           EndCase{"EscAtTheEndOfTheInput", " 12\x1b", 4, "Pipe ID (inches)?"},
                                           EndCase{"AltF10IsF10", " 7\x1b\x1b[21~\r100\r", 5, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The report number is both the exit status and part of a line on the final screen. The match
// covers the whole line and wants a program counter without a leading zero, but does not pin its
// value.
TEST(Headless, ErrorReportEndsWithItsNumber) {
    const ScriptRun run = runScript(kErrorReportScript);
    EXPECT_EQ(run.status, 11);
    bool found = false;
    for (const std::string& line : run.lines())
        found = found || std::regex_match(line, std::regex("Error 11 at pgm-ctr: [1-9][0-9]*"));
    EXPECT_TRUE(found) << run.out;
}

// In contrast to F10, this key does not wait for Enter: 34 and the Enter behind it are not taken,
// so row 4 keeps 12 and row 5 is empty.
TEST(Headless, CtrlBreakInAnEntryEndsAtOnce) {
    const ScriptRun run = runScript(" 12" + std::string(xterm::kCtrlBreak) + "34\r");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.row(4), "Pipe ID (inches)? 12");
    EXPECT_EQ(run.row(5), "");
}

TEST(Headless, ControlCodesArePrintedAsTheirGlyphs) {
    // After the space for the help screen come five keys: code 1, tab, an é of two bytes, the
    // sequence ESC [ 3 ~, and code 26. They show as ☺, ○, é, a blank and →. Under LC_ALL=C each
    // glyph outside ASCII becomes one question mark, so é gives one and not two.
    const std::string script = " \x01\t\xc3\xa9\x1b[3~\x1a";
    const ScriptRun utf8 = runScript(script);
    EXPECT_EQ(utf8.row(4), "Pipe ID (inches)? ☺○é →");
    const ScriptRun ascii = runScript(script, {}, {{"LC_ALL", "C"}});
    EXPECT_EQ(ascii.row(4), "Pipe ID (inches)? ??? ?");
    // The bytes are taken as unsigned so that those of UTF-8 glyphs, 128 and up, pass the check;
    // as signed char they could be negative and fail it.
    for (const ScriptRun* run : {&utf8, &ascii})
        for (unsigned char c : run->out) ASSERT_TRUE(c >= 32 || c == '\n') << "raw byte " << int(c);
}

// Output the user asked for that cannot be written: one line on standard
// error naming what and why, and status 3 unless the run ends with a status
// of its own (an error report's number stands).
struct FailedOutput {
    // `what` is the phrase the message must carry after "cannot write", and `error` is the errno
    // whose strerror text must end it.
    const char* name;
    std::vector<std::string> args;
    std::string_view input;
    Stdio::Out out;
    int status;
    std::string_view what;
    int error;
};

void PrintTo(const FailedOutput& c, std::ostream* os) { *os << c.name; }

class FailedOutputs : public ::testing::TestWithParam<FailedOutput> {};

TEST_P(FailedOutputs, AreReportedOnStandardErrorWithStatusThree) {
    const FailedOutput& c = GetParam();
    // Only the output varies; the input is an ordinary pipe, so an input error cannot add a line
    // of its own.
    const ScriptRun run = runScript(c.input, c.args, {}, Stdio{Stdio::In::kPipe, c.out});
    EXPECT_EQ(run.status, c.status);
    // Standard error is compared whole, which also rules out a second message.
    EXPECT_EQ(run.err, "pipehead: cannot write " + std::string(c.what) + ": " + std::strerror(c.error) + "\n");
}

constexpr std::string_view kFinalScreen = "the final screen to standard output";
constexpr std::string_view kHelp = "the help text to standard output";
constexpr std::string_view kVersion = "the version text to standard output";
using Out = Stdio::Out;

// The single space in the final-screen cases leaves the help screen, and the input then ends in
// the first entry. The error report case shows the precedence: the screen is lost and the message
// appears, yet the status is 11 and not 3.
INSTANTIATE_TEST_SUITE_P(
    Runs, FailedOutputs,
    ::testing::Values(
        FailedOutput{"FinalScreenToAFullDevice", {}, " ", Out::kDevFull, 3, kFinalScreen, ENOSPC},
        FailedOutput{"FinalScreenToAClosedOutput", {}, " ", Out::kClosed, 3, kFinalScreen, EBADF},
        FailedOutput{"FinalScreenToAPipeWithoutReader", {}, " ", Out::kReaderGone, 3, kFinalScreen, EPIPE},
        FailedOutput{"ErrorReportKeepsItsNumber", {}, kErrorReportScript, Out::kDevFull, 11, kFinalScreen, ENOSPC},
        FailedOutput{"HelpToAFullDevice", {"--help"}, "", Out::kDevFull, 3, kHelp, ENOSPC},
        FailedOutput{"HelpToAClosedOutput", {"--help"}, "", Out::kClosed, 3, kHelp, EBADF},
        FailedOutput{"HelpToAPipeWithoutReader", {"--help"}, "", Out::kReaderGone, 3, kHelp, EPIPE},
        FailedOutput{"VersionToAFullDevice", {"--version"}, "", Out::kDevFull, 3, kVersion, ENOSPC},
        FailedOutput{"VersionToAPipeWithoutReader", {"--version"}, "", Out::kReaderGone, 3, kVersion, EPIPE}),
    [](const auto& info) { return std::string(info.param.name); });

// The plain run is the yardstick. Since runScript has already taken off the filler, equal outputs
// mean that no part of the screen was dropped while the pipe had no room.
TEST(Headless, AFullNonBlockingOutputIsWaitedForNotCutShort) {
    const ScriptRun plain = runScript(twoSectionScript());
    const ScriptRun run = runScript(twoSectionScript(), {}, {}, Stdio{Stdio::In::kPipe, Out::kFullNonBlocking});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, plain.out);
}

// If the program took EAGAIN for the end of the input, it would stop after the first half of the
// script and show an earlier screen than the plain run.
TEST(Headless, ANonBlockingInputIsWaitedForToItsEnd) {
    const ScriptRun plain = runScript(twoSectionScript());
    const ScriptRun run = runScript(twoSectionScript(), {}, {}, Stdio{Stdio::In::kNonBlockingInParts});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, plain.out) << "the keys of the second half were read too";
}

// Input that cannot be read ends the run as its end does (the final screen
// is written), with one line naming the error and status 3.
TEST(Headless, AnInputThatCannotBeReadIsReportedWithStatusThree) {
    struct Case {
        Stdio::In in;
        int error;
    };
    // With no key read at all, the final screen is still the help screen, which is why row 24 is
    // the one checked.
    for (const Case c : {Case{Stdio::In::kDirectory, EISDIR}, Case{Stdio::In::kClosed, EBADF}}) {
        const ScriptRun run = runScript("", {}, {}, Stdio{c.in});
        EXPECT_EQ(run.status, 3) << std::strerror(c.error);
        EXPECT_EQ(run.err, "pipehead: cannot read standard input: " + std::string(std::strerror(c.error)) + "\n");
        EXPECT_EQ(run.row(24), "                          Space key to continue") << run.out;
    }
}

// Only some key words are looked for, so the help can be reworded freely as long as these stay in
// it.
TEST(Arguments, HelpNamesTheKeysAndEndsWithStatusZero) {
    const ScriptRun run = runScript("", {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* word : {"Usage: pipehead", "F10", "Ctrl+\\", "Ctrl+Break", "gnome-terminal", "Ctrl+C"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    const ScriptRun shortForm = runScript("", {"-h"});
    EXPECT_EQ(shortForm.status, 0);
    EXPECT_EQ(shortForm.out, run.out) << "-h is --help";
}

TEST(Arguments, VersionPrintsTheVersion) {
    const ScriptRun run = runScript("", {"--version"});
    EXPECT_EQ(run.status, 0);
    // regex_match must cover the whole output: exactly these two lines, each with its newline, and
    // nothing before or after. The numbers themselves are left open, so a new version does not
    // break the test.
    EXPECT_TRUE(std::regex_match(run.out, std::regex("pipehead [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                                     "Copyright \\(C\\) [0-9]{4} the pipehead developers\n")))
        << run.out;
}

// The parameter is the complete argument list. Its last element must be the one at fault, because
// the test looks for that one in the message.
class BadArguments : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadArguments, GetOneLineOnStandardErrorAndStatusTwo) {
    const ScriptRun run = runScript(" ", GetParam());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "") << "the calculator does not run";
    ASSERT_FALSE(run.err.empty());
    // The first newline must also be the last character, which allows just one line, and a
    // finished one. The check for an empty text above has to come first, as size() - 1 would wrap
    // around on it.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_NE(run.err.find(GetParam().back()), std::string::npos) << "names the argument: " << run.err;
}

// The lists cover unknown options, a stray file name, and a bad or missing value. With "--help",
// "extra" the bad argument wins and no help is printed. In the list with --friction twice the
// first has its value, one-pass, and the second has none.
INSTANTIATE_TEST_SUITE_P(Lines, BadArguments,
                         ::testing::Values(std::vector<std::string>{"--bogus"}, std::vector<std::string>{"-x"},
                                           std::vector<std::string>{"input.txt"},
                                           std::vector<std::string>{"--help", "extra"},
                                           std::vector<std::string>{"--friction", "Colebrook"},
                                           std::vector<std::string>{"--friction", "one-pass", "--friction"},
                                           std::vector<std::string>{"--friction"}));

}  // namespace
