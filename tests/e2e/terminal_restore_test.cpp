// The terminal given back after every way out of the program: the modes as
// they were found, colours reset and the cursor shown; signals from outside,
// suspension and resumption, a terminal that goes away, and an idle program
// that does not wake up.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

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

struct WayOut {
    const char* name;
    std::function<void(PtySession&)> act;  // from the Pipe ID prompt
    int status;
    bool bySignal;
};

class WaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, GiveTheTerminalBackAsFound) {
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

INSTANTIATE_TEST_SUITE_P(Program, WaysOut,
                         ::testing::Values(WayOut{"F10", typeF10AndEnter, 0, false},
                                           WayOut{"CtrlBreak", typeCtrlBreak, 0, false},
                                           WayOut{"ErrorReport", failWithPipeIdZero, 11, false},
                                           WayOut{"SigTerm", sendSignal<SIGTERM>, 128 + SIGTERM, false},
                                           WayOut{"SigHup", sendSignal<SIGHUP>, 128 + SIGHUP, false},
                                           WayOut{"SigInt", sendSignal<SIGINT>, 128 + SIGINT, false},
                                           WayOut{"SigQuit", sendSignal<SIGQUIT>, 128 + SIGQUIT, false},
                                           // Faults die of their signal as usual, after the terminal is back.
                                           WayOut{"SigSegv", sendSignal<SIGSEGV>, 128 + SIGSEGV, true},
                                           WayOut{"SigAbrt", sendSignal<SIGABRT>, 128 + SIGABRT, true},
                                           WayOut{"SigFpe", sendSignal<SIGFPE>, 128 + SIGFPE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// (A closed terminal has no modes left to look at: these check the end.)
TEST(TerminalModes, ClosedTerminalEndsTheProgram) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    s.closeTerminal();
    const RunEnd end = s.waitForEnd(5000);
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
    const RunEnd end = s.waitForEnd(5000);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
}

TEST(TerminalModes, SuspendRestoresTheTerminalAndResumeTakesItBackAndRepaints) {
    PtySession s(PtySession::Options{}.withJobControl());
    ASSERT_TRUE(leaveHelp(s));
    s.send("12");
    ASSERT_TRUE(s.waitForText(4, 19, "12"));

    s.signal(SIGTSTP);
    ASSERT_TRUE(s.waitUntil([&] { return s.stopped(); }, 5000)) << "the program stops";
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
