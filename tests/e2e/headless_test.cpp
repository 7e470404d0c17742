// The program with a script on standard input instead of a terminal: the
// final screen on standard output, the keys acting where they were typed
// for, the same output every run; and the command-line arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/pty_session.h"

namespace {

struct ScriptRun {
    int status = -1;  // 128 + signal for a death by a signal
    std::string out, err;

    std::vector<std::string> lines() const {
        std::vector<std::string> all;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    }
    std::string row(int r) const {
        const auto all = lines();
        return r >= 1 && r <= static_cast<int>(all.size()) ? all[r - 1] : "<no row " + std::to_string(r) + ">";
    }
};

// Runs the program with `input` as its standard input (a pipe, then its end).
ScriptRun runScript(std::string_view input, std::vector<std::string> args = {},
                    const std::vector<std::pair<std::string, const char*>>& env = {}) {
    ::signal(SIGPIPE, SIG_IGN);  // the program may end before it has read everything
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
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
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    for (std::string_view left = input; !left.empty();) {
        const ssize_t n = ::write(in[1], left.data(), left.size());
        if (n <= 0) break;
        left.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(in[1]);

    ScriptRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (::poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (open > 0) ::kill(pid, SIGKILL);
    for (const pollfd& p : fds)
        if (p.fd >= 0) ::close(p.fd);
    int st = 0;
    ::waitpid(pid, &st, 0);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return run;
}

// A row of the calculator screen: the entry side padded to column 39, the
// result at column 40.
std::string row(std::string left, std::string_view right = "") {
    if (right.empty()) return left;
    left.resize(39, ' ');
    return left + std::string(right);
}

const std::string kHyphens(75, '-');

// Two sections, the totals, no pump, one new flow of 150 gpm; the input
// ends at the next "New gpm" question.
std::string twoSectionScript() {
    return " " + std::string(kWorkedFirstSection) + "y\r" + std::string(kWorkedSecondSection) + "n\r" + "\r" +
           "y\r150\r";
}

TEST(Headless, TwoSectionCalculationLeavesItsFinalScreenOnStandardOutput) {
    const ScriptRun run = runScript(twoSectionScript());
    EXPECT_EQ(run.status, 0) << "the end of the input at a key wait ends like F10";
    EXPECT_EQ(run.err, "");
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
    EXPECT_EQ(run.lines(), expected) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "nothing is drawn";
}

TEST(Headless, SameScriptGivesTheSameOutputEveryRun) {
    const std::string script = twoSectionScript();
    const ScriptRun first = runScript(script);
    ASSERT_EQ(first.status, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(runScript(script).out, first.out) << "run " << i + 2;
}

TEST(Headless, F10AfterTheDigitsOfAnEntryEndsTheProgramOnceThatEntryIsFinished) {
    // F10 on the help screen is any key; in the Pipe ID entry it is kept
    // for after Enter: the lengths typed after it are never asked for.
    const ScriptRun run = runScript(std::string(xterm::kF10) + "2.067" + std::string(xterm::kF10) + "\r100\r");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.row(3), "----------- Input Data ------------   --------------- Output --------------");
    EXPECT_EQ(run.row(4), "Pipe ID (inches)? 2.067");
    EXPECT_EQ(run.row(5), "");
}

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
    EXPECT_EQ(run.lines().size(), 25u);
}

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

TEST_P(UntimedEscape, DecidesByTheNextByte) {
    const ScriptRun run = runScript(GetParam().input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.row(GetParam().row), GetParam().text) << run.out;
}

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

TEST(Headless, ErrorReportEndsWithItsNumber) {
    const ScriptRun run = runScript(" 0\r100\r\r\r\r100\r\r\rs\r");
    EXPECT_EQ(run.status, 11);
    bool found = false;
    for (const std::string& line : run.lines())
        found = found || std::regex_match(line, std::regex("Error 11 at pgm-ctr: [1-9][0-9]*"));
    EXPECT_TRUE(found) << run.out;
}

TEST(Headless, CtrlBreakInAnEntryEndsAtOnce) {
    const ScriptRun run = runScript(" 12" + std::string(xterm::kCtrlBreak) + "34\r");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.row(4), "Pipe ID (inches)? 12");
    EXPECT_EQ(run.row(5), "");
}

TEST(Headless, ControlCodesArePrintedAsTheirGlyphs) {
    const std::string script = " \x01\t\xc3\xa9\x1b[3~\x1a";
    const ScriptRun utf8 = runScript(script);
    EXPECT_EQ(utf8.row(4), "Pipe ID (inches)? ☺○é →");
    const ScriptRun ascii = runScript(script, {}, {{"LC_ALL", "C"}});
    EXPECT_EQ(ascii.row(4), "Pipe ID (inches)? ??? ?");
    for (const ScriptRun* run : {&utf8, &ascii})
        for (unsigned char c : run->out) ASSERT_TRUE(c >= 32 || c == '\n') << "raw byte " << int(c);
}

TEST(Arguments, HelpNamesTheKeysAndEndsWithStatusZero) {
    const ScriptRun run = runScript("", {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* word : {"Usage: pipehead", "F10", "Ctrl+\\", "Ctrl+Break", "gnome-terminal", "Ctrl+C"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(Arguments, VersionPrintsTheVersion) {
    const ScriptRun run = runScript("", {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_match(run.out, std::regex("pipehead [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << run.out;
}

class BadArguments : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadArguments, GetOneLineOnStandardErrorAndStatusTwo) {
    const ScriptRun run = runScript(" ", GetParam());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "") << "the calculator does not run";
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_NE(run.err.find(GetParam().back()), std::string::npos) << "names the argument: " << run.err;
}

INSTANTIATE_TEST_SUITE_P(Lines, BadArguments,
                         ::testing::Values(std::vector<std::string>{"--bogus"}, std::vector<std::string>{"-h"},
                                           std::vector<std::string>{"input.txt"},
                                           std::vector<std::string>{"--help", "extra"}));

}  // namespace
