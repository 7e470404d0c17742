// The console's control events, by calling the handler directly (no
// terminal can send Ctrl+Break or close a console to a process under test).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "console/console_state.h"
#include "console/host.h"
#include "console/keyboard.h"
#include "console/traps.h"
#include "platform/windows/console_control.h"
#include "platform/windows/console_host.h"
#include "platform/windows/console_state.h"

namespace {

std::atomic<int> restores{0};
std::atomic<int> exitStatus{-1};
std::atomic<int> restoresBeforeExit{-1};

void fakeRestore() { ++restores; }
void fakeExit(int status) {
    restoresBeforeExit = restores.load();
    exitStatus = status;
}

class ConsoleControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        restores = 0;
        exitStatus = restoresBeforeExit = -1;
        setConsoleControlActions({fakeRestore, fakeExit});
    }
    void TearDown() override {
        setConsoleControlActions({restoreConsole, [](int status) { ExitProcess(static_cast<UINT>(status)); }});
    }
    // The handler reaches the break request of the current console.
    Console console_;
    CurrentConsole current_{console_};
};

TEST_F(ConsoleControlTest, CtrlBreakSetsTheBreakRequestAndEndsNothing) {
    EXPECT_TRUE(onConsoleControl(CTRL_BREAK_EVENT));
    EXPECT_TRUE(breakRequested());
    EXPECT_FALSE(keystrokeQueued());
    EXPECT_EQ(restores, 0);
    EXPECT_EQ(exitStatus, -1);
}

TEST_F(ConsoleControlTest, CtrlCEventIsTakenWithoutABreak) {
    EXPECT_TRUE(onConsoleControl(CTRL_C_EVENT));
    EXPECT_FALSE(breakRequested());
    EXPECT_EQ(exitStatus, -1);
}

// Windows runs the handler on a thread of its own and ends the process when
// it returns: the handler wakes the program's wait, which gives the console
// back and ends with 129 while the handler waits for it.
TEST_F(ConsoleControlTest, AClosedConsoleIsGivenBackByTheWaitThenEndsWith129) {
    ASSERT_TRUE(openConsoleWake());
    ConsoleHost host;  // not opened: its wait has the wake event alone
    for (DWORD type : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
        restores = 0;
        exitStatus = restoresBeforeExit = -1;
        BOOL handled = FALSE;
        std::thread windows([&] { handled = onConsoleControl(type); });
        // Until the close is seen (a wake left over from an earlier case ends a wait early).
        do host.waitForInput();
        while (exitStatus == -1);
        windows.join();
        EXPECT_TRUE(handled);
        EXPECT_EQ(exitStatus, 129) << "event " << type;
        EXPECT_EQ(restoresBeforeExit, 1) << "event " << type << ": the console is given back before the end";
        EXPECT_EQ(restores, 1) << "event " << type << ": by the wait, not again by the handler";
    }
}

TEST_F(ConsoleControlTest, CtrlBreakWakesTheWait) {
    ASSERT_TRUE(openConsoleWake());
    ConsoleHost host;
    std::thread windows([] { onConsoleControl(CTRL_BREAK_EVENT); });
    host.waitForInput();
    windows.join();
    EXPECT_TRUE(breakRequested());
    EXPECT_EQ(exitStatus, -1);
}

TEST_F(ConsoleControlTest, AnUnhandledExceptionGivesTheConsoleBackAndIsPassedOn) {
    EXPECT_EQ(onUnhandledException(nullptr), EXCEPTION_CONTINUE_SEARCH);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(exitStatus, -1) << "Windows ends the process, as it would without the filter";
}

TEST(ConsoleInputMode, KeysArriveAsTheyAreTypedWithResizeEvents) {
    const DWORD found = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                        ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE | ENABLE_VIRTUAL_TERMINAL_INPUT;
    const DWORD mode = programInputMode(found);
    EXPECT_EQ(mode & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                      ENABLE_QUICK_EDIT_MODE | ENABLE_VIRTUAL_TERMINAL_INPUT),
              0u);
    EXPECT_NE(mode & ENABLE_WINDOW_INPUT, 0u);
    EXPECT_NE(mode & ENABLE_EXTENDED_FLAGS, 0u);
}

}  // namespace
