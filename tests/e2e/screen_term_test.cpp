// Under GNU screen (TERM screen, screen-*), which erases in the default
// background, the program paints the erased screen black itself; elsewhere
// the erase does it, and under NO_COLOR nothing is painted.
#include <gtest/gtest.h>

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

}  // namespace
