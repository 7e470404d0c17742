// Under GNU screen (TERM screen, screen-*), which erases in the default
// background, the program paints the erased screen black itself; elsewhere
// the erase does it, and under NO_COLOR nothing is painted. In a window of
// any size the painting costs no more than in one of 160x50.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <string>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/pty_session.h"

namespace {

struct TermCase {
    const char* name;
    const char* term;
    const char* noColour;
    bool painted;
};

class ScreenTerm : public ::testing::TestWithParam<TermCase> {};

TEST_P(ScreenTerm, PaintsTheErasedScreenOnlyWhereTheEraseIsNotBlack) {
    const TermCase& c = GetParam();
    PtySession s(PtySession::Options{}.set("TERM", c.term).set("NO_COLOR", c.noColour));
    ASSERT_TRUE(leaveHelp(s));
    // A whole row of blanks, then on to the next: the painting.
    const bool painted = s.output().find(std::string(80, ' ') + "\r\n" + std::string(80, ' ')) != std::string::npos;
    EXPECT_EQ(painted, c.painted);
    s.send(xterm::kCtrlBreak);
    EXPECT_TRUE(s.waitForEnd().ended);
}

INSTANTIATE_TEST_SUITE_P(Terms, ScreenTerm,
                         ::testing::Values(TermCase{"Screen", "screen", nullptr, true},
                                           TermCase{"Screen256", "screen-256color", nullptr, true},
                                           TermCase{"Xterm", "xterm-256color", nullptr, false},
                                           TermCase{"ScreenNoColour", "screen", "1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window grows to a size the emulator is not made for (only the kernel's
// window size changes): the painting must stay bounded in bytes and memory,
// and the program must go on. An address-space limit of 1 GB catches an
// allocation in proportion to the window (the sanitizers cannot start under
// one).
class HugeWindow : public ::testing::TestWithParam<int> {};

TEST_P(HugeWindow, UnderScreenCostsNoMoreThanAUsualOne) {
    const int side = GetParam();
    PtySession::Options options = PtySession::Options{}.set("TERM", "screen");
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    options.limitAddressSpace(1ull << 30);
#endif
    PtySession s(options);
    ASSERT_TRUE(s.waitForText(24, 27, "Space key to continue"));
    ASSERT_TRUE(waitsWithAllDrawn(s));
    const winsize huge{static_cast<unsigned short>(side), static_cast<unsigned short>(side), 0, 0};
    ASSERT_EQ(::ioctl(s.masterFd(), TIOCSWINSZ, &huge), 0);  // the program gets SIGWINCH and repaints
    const std::size_t before = s.output().size();
    s.send(" ");  // leaves the help screen: the screen is cleared and painted again
    ASSERT_TRUE(s.waitUntil([&] { return s.output().find("Pipe ID (inches)?", before) != std::string::npos; }));
    ASSERT_TRUE(waitsWithAllDrawn(s));
    // Two paints of at most 160x50 blanks and the calculator's screens.
    EXPECT_LT(s.output().size() - before, 24000u);
    EXPECT_NE(s.output().find(std::string(160, ' ') + "\r\n", before), std::string::npos) << "the margin is painted";
    s.send(xterm::kCtrlBreak);
    const RunEnd end = s.waitForEnd();
    EXPECT_FALSE(end.bySignal) << "died of signal " << end.status - 128;
    EXPECT_EQ(end.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, HugeWindow, ::testing::Values(1000, 5000, 65535),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
