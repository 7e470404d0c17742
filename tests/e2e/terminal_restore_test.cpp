// The terminal given back after every way out of the program: the modes as
// they were found, colours reset and the cursor shown; signals from outside,
// suspension and resumption, a terminal that goes away, and an idle program
// that does not wake up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/terminal/kernel_signals.h"
#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/pty_session.h"

namespace {

// The modes that matter for a shell after the program; equal when restored.
::testing::AssertionResult sameModes(const termios& a, const termios& b) {
    if (a.c_iflag != b.c_iflag) return ::testing::AssertionFailure() << "c_iflag " << a.c_iflag << " vs " << b.c_iflag;
    if (a.c_oflag != b.c_oflag) return ::testing::AssertionFailure() << "c_oflag " << a.c_oflag << " vs " << b.c_oflag;
    if (a.c_cflag != b.c_cflag) return ::testing::AssertionFailure() << "c_cflag " << a.c_cflag << " vs " << b.c_cflag;
    if (a.c_lflag != b.c_lflag) return ::testing::AssertionFailure() << "c_lflag " << a.c_lflag << " vs " << b.c_lflag;
    if (a.c_cc[VMIN] != b.c_cc[VMIN] || a.c_cc[VTIME] != b.c_cc[VTIME])
        return ::testing::AssertionFailure() << "VMIN/VTIME differ";
    return ::testing::AssertionSuccess();
}

bool isRaw(const termios& t) {
    return !(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) && !(t.c_iflag & (IXON | ICRNL)) && t.c_cc[VMIN] == 1 &&
           t.c_cc[VTIME] == 0;
}

// The last SGR of the output: the pen the terminal is left with.
std::string lastSgr(const std::string& out) {
    static const std::regex sgr("\x1b\\[[0-9;]*m");
    std::string last;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), sgr); it != std::sregex_iterator(); ++it)
        last = it->str();
    return last;
}

TEST(TerminalModes, RawWhileRunning) {
    PtySession s;
    ASSERT_TRUE(waitForHelp(s));
    const termios t = s.modes();
    EXPECT_TRUE(isRaw(t));
    EXPECT_FALSE(t.c_iflag & ISTRIP);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(isRaw(s.modesAtStart())) << "the test's terminal starts cooked";
}

// No core files from the runs that end by a signal whose default makes one.
void noCoreFiles() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

// The last row of the terminal that holds text; 0 when none does.
int lastTextRow(const PtySession& s) {
    for (int r = s.rows(); r >= 1; --r)
        if (!s.rowText(r).empty()) return r;
    return 0;
}

// After the end, what the shell writes next starts at column 1 below the
// program's text, and none of that text is written over.
::testing::AssertionResult nextOutputBelowTheText(PtySession& s) {
    const int last = lastTextRow(s);
    const int row = s.cursorRow();
    if (s.cursorCol() != 1 || row <= last)
        return ::testing::AssertionFailure()
               << "the cursor at " << row << "," << s.cursorCol() << ", the last text on row " << last << ":\n"
               << s.screenDump();
    const std::string before = s.rowText(last);
    s.scribble("$ ");
    if (s.rowText(row) != "$" || s.rowText(last) != before)
        return ::testing::AssertionFailure() << "the prompt is not on its own row:\n" << s.screenDump();
    return ::testing::AssertionSuccess();
}

struct WayOut {
    const char* name;
    std::function<void(PtySession&)> act;  // from the Pipe ID prompt
    int status;
    bool bySignal;
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class WaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, GiveTheTerminalBackAsFound) {
    noCoreFiles();
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    s.send("12");
    ASSERT_TRUE(s.waitForText(4, 19, "12"));
    GetParam().act(s);
    const RunEnd end = s.waitForEnd();
    ASSERT_TRUE(end.ended) << s.screenDump();
    EXPECT_EQ(end.status, GetParam().status);
    EXPECT_EQ(end.bySignal, GetParam().bySignal);
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
    EXPECT_TRUE(s.cursorVisible());
    EXPECT_EQ(lastSgr(s.output()), "\x1b[0m");
    EXPECT_EQ(s.rowText(1), kTitleLine) << "the final screen stays";
    EXPECT_FALSE(s.usedAltScreen());
    EXPECT_TRUE(nextOutputBelowTheText(s));
}

void typeF10AndEnter(PtySession& s) {
    s.send(xterm::kF10);
    s.send("\r");
}
void typeCtrlBreak(PtySession& s) { s.send(xterm::kCtrlBreak); }
void failWithPipeIdZero(PtySession& s) {
    s.send(
        "\x7f\x7f"
        "0\r100\r\r\r\r100\r\r\rs\r");
}
template <int Signal>
void sendSignal(PtySession& s) {
    s.signal(Signal);
}
void sendRealTimeFirst(PtySession& s) { s.signal(SIGRTMIN); }
void sendRealTimeLast(PtySession& s) { s.signal(SIGRTMAX); }

// Every signal whose default action ends the program gives the terminal
// back first, then ends it as that default does (a death by the signal);
// 32 and 33, which the C library keeps for itself, as well where the
// program reaches them (platform/terminal/kernel_signals.h).
std::vector<WayOut> waysOut() {
    std::vector<WayOut> ways = {
        WayOut{"F10", typeF10AndEnter, 0, false},
        WayOut{"CtrlBreak", typeCtrlBreak, 0, false},
        WayOut{"ErrorReport", failWithPipeIdZero, 11, false},
        WayOut{"SigTerm", sendSignal<SIGTERM>, 128 + SIGTERM, true},
        WayOut{"SigHup", sendSignal<SIGHUP>, 128 + SIGHUP, true},
        WayOut{"SigInt", sendSignal<SIGINT>, 128 + SIGINT, true},
        WayOut{"SigQuit", sendSignal<SIGQUIT>, 128 + SIGQUIT, true},
        WayOut{"SigSegv", sendSignal<SIGSEGV>, 128 + SIGSEGV, true},
        WayOut{"SigAbrt", sendSignal<SIGABRT>, 128 + SIGABRT, true},
        WayOut{"SigFpe", sendSignal<SIGFPE>, 128 + SIGFPE, true},
        WayOut{"SigUsr1", sendSignal<SIGUSR1>, 128 + SIGUSR1, true},
        WayOut{"SigUsr2", sendSignal<SIGUSR2>, 128 + SIGUSR2, true},
        WayOut{"SigAlrm", sendSignal<SIGALRM>, 128 + SIGALRM, true},
        WayOut{"SigVtalrm", sendSignal<SIGVTALRM>, 128 + SIGVTALRM, true},
        WayOut{"SigProf", sendSignal<SIGPROF>, 128 + SIGPROF, true},
        WayOut{"SigXcpu", sendSignal<SIGXCPU>, 128 + SIGXCPU, true},
        WayOut{"SigXfsz", sendSignal<SIGXFSZ>, 128 + SIGXFSZ, true},
        WayOut{"SigSys", sendSignal<SIGSYS>, 128 + SIGSYS, true},
        WayOut{"SigTrap", sendSignal<SIGTRAP>, 128 + SIGTRAP, true},
        WayOut{"SigIo", sendSignal<SIGIO>, 128 + SIGIO, true},
        WayOut{"SigPwr", sendSignal<SIGPWR>, 128 + SIGPWR, true},
        WayOut{"SigStkflt", sendSignal<SIGSTKFLT>, 128 + SIGSTKFLT, true},
        WayOut{"FirstRealTimeSignal", sendRealTimeFirst, 128 + SIGRTMIN, true},
        WayOut{"LastRealTimeSignal", sendRealTimeLast, 128 + SIGRTMAX, true},
    };
    if (kReachesLibcSignals) {
        ways.push_back(WayOut{"Signal32", sendSignal<32>, 128 + 32, true});
        ways.push_back(WayOut{"Signal33", sendSignal<33>, 128 + 33, true});
    }
    return ways;
}

INSTANTIATE_TEST_SUITE_P(Program, WaysOut, ::testing::ValuesIn(waysOut()),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal the program was started with ignored stays ignored: the run goes on.
TEST(TerminalModes, SignalsFoundIgnoredStayIgnored) {
    for (int signo : {SIGUSR1, SIGALRM, SIGTERM}) {
        PtySession s(PtySession::Options{}.ignoring(signo));
        ASSERT_TRUE(leaveHelp(s));
        s.signal(signo);
        s.send("7");
        EXPECT_TRUE(s.waitForText(4, 19, "7")) << "after signal " << signo;
        typeF10AndEnter(s);
        EXPECT_EQ(s.waitForEnd().status, 0) << signo;
    }
}

// (A closed terminal has no modes left to look at: these check the end.)
TEST(TerminalModes, ClosedTerminalEndsTheProgram) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    s.closeTerminal();
    const RunEnd end = s.waitForEnd();
    ASSERT_TRUE(end.ended) << "the program must not hang or spin on a closed terminal";
    EXPECT_EQ(end.status, 128 + SIGHUP) << "the hangup is the signal of a closed terminal";
}

TEST(TerminalModes, WithHangupsIgnoredAClosedTerminalEndsTheProgramAtItsReadError) {
    // Started the way nohup starts a program: the hangup stays ignored, and
    // the end of the terminal shows as a failed read, which ends the
    // program like the end of the input (and never spins on it).
    PtySession s(PtySession::Options{}.ignoring(SIGHUP));
    ASSERT_TRUE(leaveHelp(s));
    s.closeTerminal();
    const RunEnd end = s.waitForEnd();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
}

TEST(TerminalModes, SuspendRestoresTheTerminalAndResumeTakesItBackAndRepaints) {
    PtySession s(PtySession::Options{}.withJobControl());
    ASSERT_TRUE(leaveHelp(s));
    s.send("12");
    ASSERT_TRUE(s.waitForText(4, 19, "12"));

    s.signal(SIGTSTP);
    ASSERT_TRUE(s.waitUntil([&] { return s.stopped(); })) << "the program stops";
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
    EXPECT_TRUE(s.cursorVisible());
    s.scribble("\x1b[H\x1b[2J$ ");  // the shell uses the terminal meanwhile

    s.signal(SIGCONT);
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(4) == "Pipe ID (inches)? 12" && s.rowText(1) == kTitleLine; }))
        << s.screenDump();
    EXPECT_TRUE(isRaw(s.modes()));
    EXPECT_EQ(s.cursorRow(), 4);
    EXPECT_EQ(s.cursorCol(), 21);
    s.send("3");
    ASSERT_TRUE(s.waitForText(4, 21, "3"));
    typeF10AndEnter(s);
    EXPECT_EQ(s.waitForEnd().status, 0);
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
}

TEST(TerminalModes, ContinuedAfterAStopFromOutsideTakesRawModeAgain) {
    // SIGSTOP cannot be caught: the shell puts its own modes back while the
    // program is stopped, and the continue must take raw mode again.
    PtySession s(PtySession::Options{}.withJobControl());
    ASSERT_TRUE(leaveHelp(s));
    s.signal(SIGSTOP);
    ASSERT_TRUE(s.waitUntil([&] { return s.stopped(); }));
    const int tty = ::open(::ptsname(s.masterFd()), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(tty, 0);
    const termios cooked = s.modesAtStart();
    ASSERT_EQ(::tcsetattr(tty, TCSANOW, &cooked), 0);
    ::close(tty);
    s.signal(SIGCONT);
    EXPECT_TRUE(s.waitUntil([&] { return isRaw(s.modes()); }));
    typeF10AndEnter(s);
    EXPECT_EQ(s.waitForEnd().status, 0);
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
}

TEST(TerminalModes, SuspendThatCannotStopKeepsTheProgramGoing) {
    // Without job control (an orphaned process group) a stop signal does
    // not stop: the program must not be left in cooked mode.
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    s.signal(SIGTSTP);
    ASSERT_TRUE(s.waitUntil([&] { return isRaw(s.modes()); }));
    s.send("5");
    ASSERT_TRUE(s.waitForText(4, 19, "5"));
    typeF10AndEnter(s);
    EXPECT_EQ(s.waitForEnd().status, 0);
}

// The CPU time of the process and the context switches of all its threads.
struct Activity {
    long ticks = 0;
    long switches = 0;
};

long numberAfter(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    return at == std::string::npos ? 0 : std::stol(text.substr(at + label.size()));
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Activity activityOf(pid_t pid) {
    Activity a;
    const std::string dir = "/proc/" + std::to_string(pid);
    // utime and stime: fields 14 and 15, counted from the pid; the name
    // (field 2) ends at the last ")".
    const std::string stat = fileText(dir + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) a.ticks += std::stol(field);
    for (const auto& task : std::filesystem::directory_iterator(dir + "/task")) {
        const std::string status = fileText(task.path().string() + "/status");
        a.switches +=
            numberAfter(status, "\nvoluntary_ctxt_switches:") + numberAfter(status, "nonvoluntary_ctxt_switches:");
    }
    return a;
}

TEST(IdleProgram, WaitingAtAPromptUsesNoCpuAndDoesNotWakeUp) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    s.settle(300);
    const Activity before = activityOf(s.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Activity after = activityOf(s.pid());
    EXPECT_LE(after.ticks - before.ticks, 2) << "CPU ticks while idle";
#if !defined(__SANITIZE_THREAD__)
    // (ThreadSanitizer's own background thread wakes up on its own.)
    EXPECT_LE(after.switches - before.switches, 1) << "context switches while idle";
#endif
    s.send("1");
    EXPECT_TRUE(s.waitForText(4, 19, "1")) << "still answering";
    EXPECT_GT(activityOf(s.pid()).switches, after.switches) << "a key wakes it: the count is real";
}

}  // namespace

namespace {

// ------------------------------------------------------------ races
//
// Two ways out at almost the same moment, run again and again: the terminal
// must never be left raw, whichever comes first and wherever the second
// cuts in. The runs of each race are split into shards that ctest runs in
// parallel.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kRunsPerRace = 20;
constexpr int kEndBoundMs = 4000;  // the sanitizers' own end is slow
#else
constexpr int kRunsPerRace = 200;
constexpr int kEndBoundMs = 1000;
#endif
constexpr int kShards = 10;

// Whether the program has ended (a zombie, or gone), found without reading
// its output, so a stalled terminal stays stalled.
bool endedUnread(pid_t pid) {
    const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
}

bool waitEndedUnread(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        if (endedUnread(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return endedUnread(pid);
}

// The terminal takes no more output (as a terminal held by flow control,
// or one that has stopped reading, does): every write to it blocks, until
// the object goes.
class StalledTerminal {
public:
    explicit StalledTerminal(const PtySession& s) {
        const char* name = ::ptsname(s.masterFd());
        fd_ = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
        if (fd_ >= 0) ::tcflow(fd_, TCOOFF);
    }
    ~StalledTerminal() {
        if (fd_ < 0) return;
        ::tcflow(fd_, TCOON);
        ::close(fd_);
    }
    StalledTerminal(const StalledTerminal&) = delete;
    StalledTerminal& operator=(const StalledTerminal&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Stalls the terminal, then gives the program something to draw (a resize
// repaints everything) that the terminal does not take.
::testing::AssertionResult stallWhileDrawing(PtySession& s, std::unique_ptr<StalledTerminal>& stall) {
    stall = std::make_unique<StalledTerminal>(s);
    if (!stall->held()) return ::testing::AssertionFailure() << "no flow control on the terminal";
    // The resize's notice is one byte through the wake pipe: once it is read
    // and the program waits again, the repaint is held for the terminal.
    const long long before = bytesReadBy(s.pid());
    s.resize(25, 81);
    if (!waitUntilItWaitsAgain(s, before + 1, false))
        return ::testing::AssertionFailure() << "the resize was not taken";
    return ::testing::AssertionSuccess();
}

// A pause of `us` microseconds, kept to the microsecond (a sleep that short
// would last the timer's slack).
void pauseFor(int us) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < until) {}
}

struct Race {
    const char* name;
    bool leaveHelpFirst;
    // Done before the first signal; may leave the terminal stalled.
    std::function<void(PtySession&, std::unique_ptr<StalledTerminal>&)> before;
    int first;
    int second;  // 0: none
};

void PrintTo(const Race& r, std::ostream* os) { *os << r.name; }

void noAct(PtySession&, std::unique_ptr<StalledTerminal>&) {}

class Races : public ::testing::TestWithParam<std::tuple<Race, int>> {};

TEST_P(Races, NeverLeaveTheTerminalRaw) {
    noCoreFiles();
    const auto& [race, shard] = GetParam();
    std::mt19937 random(static_cast<unsigned>(shard * 7919 + 1));
    // Gaps between the two of 0 to 5 ms, half of them under 100 us, where a
    // restore in progress is hit most often.
    std::uniform_int_distribution<int> wideUs(0, 5000), narrowUs(0, 100);
    int leftRaw = 0, runs = 0;
    for (int run = shard; run < kRunsPerRace; run += kShards, ++runs) {
        PtySession s;
        ASSERT_TRUE(race.leaveHelpFirst ? leaveHelp(s) : waitForHelp(s));
        std::unique_ptr<StalledTerminal> stall;
        race.before(s, stall);
        pauseFor(run / kShards % 2 ? narrowUs(random) : wideUs(random));
        if (race.first) s.signal(race.first);
        if (race.second) {
            pauseFor(run / kShards % 2 ? narrowUs(random) : wideUs(random));
            s.signal(race.second);
        }
        ASSERT_TRUE(waitEndedUnread(s.pid(), PtySession::kTimeoutMs))
            << race.name << " run " << run << ": the program did not end";
        const termios after = s.modes();
        stall.reset();
        ASSERT_TRUE(s.waitForEnd().ended);
        if (isRaw(after) || !sameModes(after, s.modesAtStart())) ++leftRaw;
    }
    EXPECT_EQ(leftRaw, 0) << "of " << runs << " runs";
}

void f10AndEnter(PtySession& s, std::unique_ptr<StalledTerminal>&) {
    s.send(xterm::kF10);
    s.send("\r");
}

void stall(PtySession& s, std::unique_ptr<StalledTerminal>& held) { ASSERT_TRUE(stallWhileDrawing(s, held)); }

INSTANTIATE_TEST_SUITE_P(
    TwoWaysOut, Races,
    ::testing::Combine(::testing::Values(Race{"TermThenInt", false, noAct, SIGTERM, SIGINT},
                                         Race{"TermThenHup", false, noAct, SIGTERM, SIGHUP},
                                         Race{"TermJustAfterF10", true, f10AndEnter, SIGTERM, 0},
                                         Race{"TermWhileStalledThenInt", false, stall, SIGTERM, SIGINT}),
                       ::testing::Range(0, kShards)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
    });

// A terminal that takes no output at all: the modes come back at once and
// the reset bytes are given up on, so a termination signal ends the program
// in well under a second.
TEST(TerminalModes, ATerminalThatTakesNoOutputDoesNotHoldUpTheEnd) {
    PtySession s;
    ASSERT_TRUE(waitForHelp(s));
    std::unique_ptr<StalledTerminal> stall;
    ASSERT_TRUE(stallWhileDrawing(s, stall));
    const auto t0 = std::chrono::steady_clock::now();
    s.signal(SIGTERM);
    ASSERT_TRUE(waitEndedUnread(s.pid(), PtySession::kTimeoutMs)) << "blocked in the restore";
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, kEndBoundMs);
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
    stall.reset();
    EXPECT_EQ(s.waitForEnd().status, 128 + SIGTERM);
}

}  // namespace
