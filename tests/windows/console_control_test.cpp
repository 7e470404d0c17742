// The console's control events, by calling the handler directly (no
// terminal can send Ctrl+Break or close a console to a process under test).
#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "console/traps.h"
#include "platform/windows/console_control.h"
#include "platform/windows/console_state.h"
#include "tests/console_reset.h"

namespace {

int restores = 0;
int exitStatus = -1;
int restoresBeforeExit = -1;

void fakeRestore() { ++restores; }
void fakeExit(int status) {
    exitStatus = status;
    restoresBeforeExit = restores;
}

class ConsoleControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        restores = 0;
        exitStatus = restoresBeforeExit = -1;
        resetKeyboard();
        resetTraps();
        setConsoleControlActions({fakeRestore, fakeExit});
    }
    void TearDown() override {
        setConsoleControlActions({restoreConsole, [](int status) { ExitProcess(static_cast<UINT>(status)); }});
        resetTraps();
    }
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

TEST_F(ConsoleControlTest, AClosedConsoleIsGivenBackThenEndsWith129) {
    for (DWORD type : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
        restores = 0;
        exitStatus = restoresBeforeExit = -1;
        EXPECT_TRUE(onConsoleControl(type));
        EXPECT_EQ(exitStatus, 129) << "event " << type;
        EXPECT_EQ(restoresBeforeExit, 1) << "event " << type << ": the console is given back before the end";
    }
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
