// Job control: a program started in the background, or sent there, touches
// nothing on the terminal (no modes, no output) until it is in the
// foreground; it stops itself meanwhile, and takes the terminal and repaints
// once brought there. One that nothing can stop (an orphaned process group)
// ends as a start-up failure does. SIGTTIN and SIGTTOU sent from outside give
// the terminal back before the stop, as SIGTSTP does.
//
// The sessions run the program under a small leader that does what a shell
// with job control does (tests/e2e/pty_session.h).
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/pty_session.h"

namespace {

bool isRaw(const termios& t) { return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0; }

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

const std::string kHelpPrompt = "Space key to continue";

TEST(JobControl, StartedInTheBackgroundTouchesNothingUntilBroughtToTheForeground) {
    PtySession s(PtySession::Options{}.inBackground());
    ASSERT_TRUE(s.waitUntil([&] { return s.stops() == 1; })) << "the program stops itself";
    s.readWritten();  // it is stopped: all it wrote has come
    EXPECT_EQ(s.output(), "") << "nothing written from the background";
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart())) << "the modes are the shell's";

    s.bringToForeground();
    ASSERT_TRUE(s.waitForText(24, 27, kHelpPrompt)) << s.screenDump();
    EXPECT_TRUE(isRaw(s.modes()));
    ASSERT_TRUE(leaveHelp(s));
    s.send(std::string(xterm::kF10) + "\r");
    const RunEnd end = s.waitForEnd();
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
}

// Ctrl+Z, then bg: the program is continued while the shell holds the
// terminal, and must stop again without a byte or a mode; fg repaints.
TEST(JobControl, ContinuedInTheBackgroundStopsAgainAndRepaintsOnceInTheForeground) {
    PtySession s(PtySession::Options{}.withJobControl());
    ASSERT_TRUE(leaveHelp(s));
    s.send("12");
    ASSERT_TRUE(s.waitForText(4, 19, "12"));
    s.signal(SIGTSTP);
    ASSERT_TRUE(s.waitUntil([&] { return s.stops() == 1; }));
    s.takeTerminalBack();
    s.readWritten();                  // stopped: all it wrote has come
    s.scribble("\x1b[H\x1b[2J$ bg");  // the shell's prompt
    const std::size_t before = s.output().size();

    s.continueInBackground();
    // (A second stop: its continue may have been too short for the leader to see.)
    ASSERT_TRUE(s.waitUntil([&] { return s.stops() == 2; })) << "stops again";
    s.readWritten();  // it is stopped: all it wrote has come
    EXPECT_EQ(s.output().size(), before) << "written from the background: " << s.output().substr(before);
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
    EXPECT_EQ(s.rowText(1), "$ bg");

    s.bringToForeground();
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(4) == "Pipe ID (inches)? 12" && isRaw(s.modes()); }))
        << s.screenDump();
    s.send("3");
    ASSERT_TRUE(s.waitForText(4, 21, "3"));
    s.send(std::string(xterm::kF10) + "\r");
    EXPECT_EQ(s.waitForEnd().status, 0);
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
}

// A shell's kill of a job it has stopped: SIGTERM, then SIGCONT while it is
// in the background. The program ends of the signal, the shell's modes kept.
TEST(JobControl, KilledWhileStoppedInTheBackgroundEnds) {
    PtySession s(PtySession::Options{}.withJobControl());
    ASSERT_TRUE(leaveHelp(s));
    s.signal(SIGTSTP);
    ASSERT_TRUE(s.waitUntil([&] { return s.stops() == 1; }));
    s.takeTerminalBack();
    s.continueInBackground();
    ASSERT_TRUE(s.waitUntil([&] { return s.stops() == 2; }));
    s.signal(SIGTERM);
    s.continueInBackground();
    const RunEnd end = s.waitForEnd();
    EXPECT_EQ(end.status, 128 + SIGTERM);
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
}

// Nothing can stop a program in an orphaned process group, nor bring it to
// the foreground: it ends at once, as a start-up failure does.
TEST(JobControl, InTheBackgroundOfAnOrphanedGroupEndsWithStatus1) {
    PtySession s(PtySession::Options{}.orphanedInBackground());
    const RunEnd end = s.waitForEnd();
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(s.output().find("pipehead: in the background, with nothing to bring it to the foreground"),
              std::string::npos)
        << s.output();
    EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << "drawn: " << s.output();
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
}

// SIGTTIN and SIGTTOU from kill while the program holds the terminal: given
// back before the stop, taken again (raw mode, the screen) on the continue.
class StopSignals : public ::testing::TestWithParam<int> {};

TEST_P(StopSignals, SentInTheForegroundGiveTheTerminalBackBeforeTheStop) {
    PtySession s(PtySession::Options{}.withJobControl());
    ASSERT_TRUE(leaveHelp(s));
    s.send("7");
    ASSERT_TRUE(s.waitForText(4, 19, "7"));
    s.signal(GetParam());
    ASSERT_TRUE(s.waitUntil([&] { return s.stops() == 1; }));
    EXPECT_TRUE(sameModes(s.modes(), s.modesAtStart()));
    EXPECT_TRUE(s.cursorVisible());
    s.signal(SIGCONT);
    ASSERT_TRUE(s.waitUntil([&] { return isRaw(s.modes()) && s.rowText(4) == "Pipe ID (inches)? 7"; }))
        << s.screenDump();
    s.send(std::string(xterm::kF10) + "\r");
    EXPECT_EQ(s.waitForEnd().status, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignals, ::testing::Values(SIGTTIN, SIGTTOU),
                         [](const auto& info) { return info.param == SIGTTIN ? "SigTtin" : "SigTtou"; });

}  // namespace
