// A terminal that stops taking output (its output queue full, nobody reading
// the master) never holds the calculator up: it goes on taking keys, so
// Ctrl+Break ends the program at once and F10 ends it after the Enter of the
// entry, with nothing of the master read meanwhile; and the newest screen
// arrives once the terminal reads again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/pty_session.h"

namespace {

using namespace std::chrono_literals;

// Fills the terminal's output queue from a descriptor of its own, as if the
// program had written more than the terminal reads (NUL bytes, which show
// nothing once read); the master is not read from here on until the test
// says so. The number of bytes put in.
std::size_t stall(PtySession& s) {
    const int fd = ::open(::ptsname(s.masterFd()), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const std::string filler(4096, '\0');
    std::size_t total = 0;
    // The kernel moves queued bytes on to the master's side a little later,
    // making room again: full is when a round some time later takes nothing.
    for (int emptyRounds = 0; emptyRounds < 3;) {
        std::size_t round = 0;
        for (ssize_t n; (n = ::write(fd, filler.data(), filler.size())) > 0;) round += static_cast<std::size_t>(n);
        total += round;
        emptyRounds = round == 0 ? emptyRounds + 1 : 0;
        std::this_thread::sleep_for(10ms);
    }
    ::close(fd);
    return total;
}

// Whether the program has ended (a zombie, not yet reaped) within `ms`,
// looked at without reading its terminal.
bool endsWithin(pid_t pid, std::chrono::milliseconds ms) {
    const auto deadline = std::chrono::steady_clock::now() + ms;
    do {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (!stat || close == std::string::npos || text.compare(close + 2, 1, "Z") == 0) return true;
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

struct StalledEnd {
    const char* name;
    std::string keys;  // typed once the terminal is stalled, after a "2"
};

class StalledTerminal : public ::testing::TestWithParam<StalledEnd> {};

TEST_P(StalledTerminal, EndsTheProgramWithoutTheTerminalReading) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    ASSERT_GT(stall(s), 0u);
    // The echo of this key is what the terminal does not take.
    ASSERT_TRUE(sendAndSeeItWaitAgain(s, "2", false));
    s.send(GetParam().keys);
    EXPECT_TRUE(endsWithin(s.pid(), 30s)) << "the program waits for the terminal";
    const RunEnd end = s.waitForEnd();
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, StalledTerminal,
                         ::testing::Values(StalledEnd{"CtrlBreak", std::string(xterm::kCtrlBreak)},
                                           StalledEnd{"F10ThenEnter", std::string(xterm::kF10) + "\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys typed while the terminal takes nothing are taken all the same, and
// the screen they lead to is on the terminal once it reads again.
TEST(StalledTerminalResumes, ShowsTheNewestScreenWhenTheTerminalReadsAgain) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    ASSERT_GT(stall(s), 0u);
    ASSERT_TRUE(sendAndSeeItWaitAgain(s, "2.0", false));
    ASSERT_TRUE(sendAndSeeItWaitAgain(s, "67\r", false));
    EXPECT_TRUE(s.waitUntil([&] {
        return s.textAt(4, 1, 23) == std::string(kPipeIdPrompt) + "2.067" && s.textAt(5, 1, 15) == "Length (feet)? " &&
               s.cursorRow() == 5 && s.cursorCol() == 16;
    })) << s.screenDump();
    s.send(xterm::kCtrlBreak);
    EXPECT_TRUE(s.waitForEnd().ended);
}

}  // namespace
