// Fault runs: the real program in a pseudo-terminal under what goes wrong in
// real use, in the middle of an entry: signals from outside, the terminal
// closed under it, resizes, ten thousand keys pasted at once, control codes
// and escape sequences typed in. Every run checks the same four things:
//
//   - the program ends with the status it should, or goes on as it should
//     (the screen right, the next key answered);
//   - it does not spin: CPU time over a wall interval stays far below the
//     100 % of a busy loop;
//   - nothing but the program's own control sequences and printable text
//     reaches the terminal, so no typed byte passes through raw;
//   - the terminal's modes after the end equal those before the start (a
//     closed terminal has none left to read).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/output_check.h"
#include "tests/e2e/pty_session.h"

namespace {

constexpr int kLongMs = 120000;  // for work that sanitizer builds on a busy machine make slow

// ------------------------------------------------------------ what reaches the terminal
// (foreignOutput and shown: tests/e2e/output_check.h)

// ------------------------------------------------------------ modes, CPU

::testing::AssertionResult sameTermios(const termios& after, const termios& before) {
    std::ostringstream diff;
    if (after.c_iflag != before.c_iflag) diff << " c_iflag " << before.c_iflag << "->" << after.c_iflag;
    if (after.c_oflag != before.c_oflag) diff << " c_oflag " << before.c_oflag << "->" << after.c_oflag;
    if (after.c_cflag != before.c_cflag) diff << " c_cflag " << before.c_cflag << "->" << after.c_cflag;
    if (after.c_lflag != before.c_lflag) diff << " c_lflag " << before.c_lflag << "->" << after.c_lflag;
    for (int k = 0; k < NCCS; ++k)
        if (after.c_cc[k] != before.c_cc[k])
            diff << " c_cc[" << k << "] " << int(before.c_cc[k]) << "->" << int(after.c_cc[k]);
    if (cfgetispeed(&after) != cfgetispeed(&before) || cfgetospeed(&after) != cfgetospeed(&before)) diff << " speed";
    if (diff.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "modes changed:" << diff.str();
}

// utime + stime of every thread, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::strtod(field.c_str(), nullptr);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The share of one core the program used over about `ms` of wall time,
// while its output is read on.
double cpuShareOver(PtySession& s, int ms) {
    const double before = cpuSeconds(s.pid());
    const auto t0 = std::chrono::steady_clock::now();
    s.waitUntil([] { return false; }, ms);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return (cpuSeconds(s.pid()) - before) / wall;
}

// A busy loop takes a whole core; even sharing a loaded 2-core machine it
// keeps far more than this.
constexpr double kSpinShare = 0.2;

// ------------------------------------------------------------ the paste and its oracle

// Exactly 10,000 keys: the rest of the first section's answers, then later
// sections again and again, cut off wherever the count ends.
std::string tenThousandKeys() {
    std::string keys(kWorkedFirstSection.substr(3));  // after the "2.0" typed before
    while (keys.size() < 10000) keys += "y\r" + std::string(kWorkedSecondSection);
    keys.resize(10000);
    return keys;
}

// The rows the program leaves for these keys when they come on standard
// input (the headless platform: one key taken per wait, so its screen is
// the one any terminal run must come to once it has taken them all).
std::vector<std::string> headlessRows(const std::string& keys) {
    char path[] = "/tmp/pipehead-keys-XXXXXX";
    const int in = ::mkstemp(path);
    EXPECT_GE(in, 0);
    EXPECT_EQ(::write(in, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    ::lseek(in, 0, SEEK_SET);
    ::unlink(path);
    int out[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    std::vector<std::string> envStrings = programEnvironment({});
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(PIPEHEAD_BINARY), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(in);
    ::close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "headless run status " << st;
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
}

bool screenIs(const PtySession& s, const std::vector<std::string>& rows) {
    if (rows.size() != 25) return false;
    for (int r = 1; r <= 25; ++r)
        if (s.rowText(r) != rows[static_cast<std::size_t>(r - 1)]) return false;
    return true;
}

// ------------------------------------------------------------ the runs

// Every run starts the same way: "2.0" typed at the first entry.
constexpr std::string_view kTypedSoFar = "2.0";
const std::string kEntrySoFar = std::string(kPipeIdPrompt) + std::string(kTypedSoFar);

struct FaultRun {
    const char* name;
    PtySession::Options options;
    // The fault, done in the middle of the entry.
    std::function<void(PtySession&)> fault;
    // For a program that should go on: waits for the screen it should show
    // after the fault and checks it (then F10 and Enter end the run).
    std::function<::testing::AssertionResult(PtySession&)> goesOn;
    int status = 0;  // the exit status of a program that should end
    bool terminalLeft = true;
};

::testing::AssertionResult screenAfter(PtySession& s, const std::function<bool()>& right, int timeoutMs,
                                       const char* what) {
    if (s.waitUntil(right, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ":\n" << s.screenDump();
}

// ---- signals and a closed terminal

void sigterm(PtySession& s) { s.signal(SIGTERM); }
void sighup(PtySession& s) { s.signal(SIGHUP); }
void closeTerminal(PtySession& s) { s.closeTerminal(); }

// The paste is still being worked through when the fault comes: the
// program has taken its first keys (a frame of them is out, sent when it
// caught up with the reader), most are still to come.
void duringPaste(PtySession& s, const std::function<void(PtySession&)>& fault) {
    const std::size_t before = s.output().size();
    s.send(tenThousandKeys());
    s.waitUntil([&] { return s.output().size() > before; }, kLongMs);
    fault(s);
}

// ---- resizes

void resizeStorm(PtySession& s) {
    for (int i = 0; i < 10; ++i) {
        s.resize(20, 60);
        s.resize(25, 80);
    }
    s.resize(20, 60);
    // At 60x20 the program goes on: a key typed now is taken and shown.
    s.send("6");
    s.waitUntil([&] { return s.textAt(4, 22, 1) == "6"; });
    s.resize(25, 80);
}

::testing::AssertionResult repaintedWhole(PtySession& s) {
    auto r = screenAfter(
        s,
        [&] {
            bool rest = true;
            for (int row = 5; row <= 25; ++row) rest = rest && s.rowText(row).empty();
            return s.rowText(1) == kTitleLine && s.rowText(3) == kColumnsLine && s.rowText(4) == kEntrySoFar + "6" &&
                   rest && s.cursorRow() == 4 && s.cursorCol() == 23 && s.cursorVisible();
        },
        PtySession::kTimeoutMs, "the whole screen again at 80x25, the entry with the key typed at 60x20");
    if (!r) return r;
    if (s.colourAt(1, 1) != 11 || s.colourAt(2, 1) != 12 || s.colourAt(4, 1) != 7)
        return ::testing::AssertionFailure() << "colours lost in the repaint";
    s.send("7");
    return screenAfter(
        s, [&] { return s.textAt(4, 23, 1) == "7" && s.cursorCol() == 24; }, PtySession::kTimeoutMs,
        "a key after the resizes");
}

// ---- the paste

void paste(PtySession& s) { s.send(tenThousandKeys()); }

::testing::AssertionResult tookEveryKey(PtySession& s) {
    const std::vector<std::string> rows = headlessRows(" " + std::string(kTypedSoFar) + tenThousandKeys());
    if (rows.size() != 25) return ::testing::AssertionFailure() << "the headless run gave " << rows.size() << " rows";
    return screenAfter(
        s, [&] { return screenIs(s, rows); }, kLongMs, "the screen of the same keys taken one by one");
}

// ---- control codes and escape sequences typed into the entry

// Bytes that would drive a terminal if they reached it: title, clipboard,
// erase, queries (whose answers would come back as typed keys), the
// alternate screen, 7- and 8-bit CSI, a device control string, charset
// shifts, bell, tab, answerback, NUL; Ctrl+C and Ctrl+Z, which must stay
// keys; Ctrl+S last, which must not stop the output. (A line feed is left
// out: it is the Enter key of some terminals.)
const std::string kHostileBytes = std::string("\x1b]0;owned\x07") + "\x1b]52;c;b3duZWQ=\x07" + "\x1b[2J\x1b[H" +
                                  "\x1b[6n\x1b[c\x1b[?1049h" + "\x1bP+q544e\x1b\\" + "\x9b" + "2J" + "\xc2\x9b" + "6n" +
                                  "\x0e\x0f\x07\t\x05\x03\x1a" + std::string(1, '\0') + "\x13";

void typeHostileBytes(PtySession& s) {
    // The Z shows when every key before it has been taken; Esc alone (after
    // its timeout) then erases the entry, and a 5 follows.
    s.send(kHostileBytes + "Z");
    s.waitUntil([&] { return s.rowText(4).back() == 'Z'; });
    s.send("\x1b");
    s.waitUntil([&] { return s.rowText(4) == std::string(kPipeIdPrompt).substr(0, 17); });
    s.send("5");
}

::testing::AssertionResult tookThemAsKeys(PtySession& s) {
    auto r = screenAfter(
        s,
        [&] { return s.rowText(4) == std::string(kPipeIdPrompt) + "5" && s.cursorRow() == 4 && s.cursorCol() == 20; },
        PtySession::kTimeoutMs, "the entry erased by Esc, then the 5");
    if (!r) return r;
    for (int row = 5; row <= 25; ++row)
        if (!s.rowText(row).empty()) return ::testing::AssertionFailure() << "row " << row << "\n" << s.screenDump();
    if (s.rowText(1) != kTitleLine || s.rowText(3) != kColumnsLine)
        return ::testing::AssertionFailure() << "the header was touched:\n" << s.screenDump();
    if (s.usedAltScreen() || s.linesScrolledOff() != 0)
        return ::testing::AssertionFailure() << "the terminal switched screens or scrolled";
    s.send("\r");
    return screenAfter(
        s, [&] { return s.textAt(5, 1, 15) == "Length (feet)? "; }, PtySession::kTimeoutMs,
        "the next entry after Enter");
}

void PrintTo(const FaultRun& run, std::ostream* os) { *os << run.name; }

class FaultRuns : public ::testing::TestWithParam<FaultRun> {};

TEST_P(FaultRuns, EndOrGoOnCleanly) {
    const FaultRun& run = GetParam();
    PtySession s(run.options);
    ASSERT_TRUE(leaveHelp(s));
    s.send(kTypedSoFar);
    ASSERT_TRUE(s.waitForText(4, 1, kEntrySoFar));

    run.fault(s);

    if (run.goesOn) {
        ASSERT_TRUE(run.goesOn(s));
        s.settle();
        EXPECT_LT(cpuShareOver(s, 1000), kSpinShare) << "CPU while waiting after the fault";
        s.send(xterm::kF10);
        s.send("\r");
    }
    const RunEnd end = s.waitForEnd(kLongMs);
    ASSERT_TRUE(end.ended) << "the program must end, not hang or spin:\n" << s.screenDump();
    EXPECT_EQ(end.status, run.status);
    EXPECT_EQ(foreignOutput(s.output()), "");
    if (run.terminalLeft) {
        EXPECT_TRUE(sameTermios(s.modes(), s.modesAtStart()));
        EXPECT_TRUE(s.cursorVisible());
    }
    if (run.goesOn) {
        EXPECT_EQ(s.cursorRow(), 25) << "F10 ends at row 25";
        EXPECT_EQ(s.cursorCol(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    InAnEntry, FaultRuns,
    ::testing::Values(FaultRun{"SigTerm", {}, sigterm, nullptr, 128 + SIGTERM},
                      FaultRun{"SigHup", {}, sighup, nullptr, 128 + SIGHUP},
                      FaultRun{"SigTermWhileAPasteIsWorkedThrough",
                               {},
                               [](PtySession& s) { duringPaste(s, sigterm); },
                               nullptr,
                               128 + SIGTERM},
                      FaultRun{"TerminalClosed", {}, closeTerminal, nullptr, 128 + SIGHUP, false},
                      // Under nohup the end of the terminal shows only as failed writes and
                      // reads: the program works off the keys it has and ends at the next wait.
                      FaultRun{"TerminalClosedWhileAPasteIsWorkedThroughWithHangupsIgnored",
                               PtySession::Options{}.ignoring(SIGHUP),
                               [](PtySession& s) { duringPaste(s, closeTerminal); }, nullptr, 0, false},
                      FaultRun{"ResizedTo60x20AndBack", {}, resizeStorm, repaintedWhole},
                      FaultRun{"TenThousandKeysPastedAtOnce", {}, paste, tookEveryKey},
                      FaultRun{"ControlCodesAndEscapeSequencesTyped", {}, typeHostileBytes, tookThemAsKeys}),
    [](const auto& info) { return std::string(info.param.name); });

// The check of the output above must itself catch what it is there for.
TEST(FaultRunOutputCheck, FindsForeignBytesAndPassesTheProgramsOwn) {
    struct Case {
        std::string_view out;
        bool clean;
    };
    const Case cases[] = {
        {"\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J\x1b[96mtitle\x1b[4;19H\b \b\xe2\x98\xba", true},
        {"abc\x1b[12\x18\x1b[0m\x1b[?25h", true},             // a sequence cut by the reset
        {"ab\x1b[17Ccd\r\nef\rg\x1b[2D\x1b[A\x1b[3B", true},  // the short cursor moves
        {"\x1b[1;2C", false},
        {"\x1b]0;owned\x07", false},
        {"\x1b[6n", false},
        {"\x1b[?1049h", false},
        {"a\nb", false},
        {"\x0e", false},
        {"\x9b"
         "2J",
         false},
        {"\xc2\x9b", false},
        {"\x7f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(foreignOutput(c.out).empty(), c.clean) << shown(c.out);
}

}  // namespace
