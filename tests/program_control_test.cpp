// Traps, breaks, the reset, the end of the program and the error report.
#include <limits>
#include <string>

#include "console/float_fault.h"
#include "tests/console_fixture.h"

namespace {

// Handlers take no arguments and return nothing, so they leave their results in these variables.
// SetUp zeroes them for each test.
int handlerRuns = 0;
int lastHandler = 0;
void countingHandler() { ++handlerRuns; }
// Each of these three appends two digits, so the number records both which handlers ran and in
// what order: handlerA then handlerB gives 10 * 100 + 30 = 1030.
void handlerA() { lastHandler = lastHandler * 100 + 10; }
void handlerB() { lastHandler = lastHandler * 100 + 30; }
void handlerC() { lastHandler = lastHandler * 100 + 15; }
// Re-arming its own trap while it runs changes nothing; a press while it
// runs stays pending.
void rearmingHandler() {
    ++handlerRuns;
    enableFunctionKey(10);
    interceptKeyPress(keys::f10());
}
// Places the cursor before ending, so a test can check that the end of the program leaves it
// there.
void endingHandler() {
    locate(25, 1);
    endProgram();
}

int resets = 0;
void countReset() { ++resets; }

class ProgramControlTest : public ConsoleTest {
protected:
    // The reset hook is stored before the base set-up, and the counters are zeroed after it, so a
    // reset during set-up would not be counted.
    void SetUp() override {
        runStateReset_ = countReset;
        ConsoleTest::SetUp();
        handlerRuns = 0;
        lastHandler = 0;
        resets = 0;
    }
    // Feeds the script's keys straight through the interception, as a
    // host's wait does the moment it reads each press.
    void pressNow(const KeyPress& p) { interceptKeyPress(p); }
};

// runToEnd gives -1 when the call simply returns, 0 when the program ended normally, and otherwise
// the error number. Installing and arming check the key number separately, so both are tried.
TEST_F(ProgramControlTest, KeyNumbersOutsideOneToThirtyOneAreRefusedWithError5) {
    for (int bad : {0, -1, 32, 100}) {
        EXPECT_EQ(runToEnd([bad] { trapFunctionKey(bad, countingHandler); }), 5) << bad;
        EXPECT_EQ(runToEnd([bad] { enableFunctionKey(bad); }), 5) << bad;
    }
    for (int good : {1, 14, 15, 29, 30, 31}) {
        EXPECT_EQ(runToEnd([good] {
                      trapFunctionKey(good, countingHandler);
                      enableFunctionKey(good);
                  }),
                  -1)
            << good;
    }
}

TEST_F(ProgramControlTest, ArmedF10IsConsumedWithAnyModifierAndRunsOnceAtTheNextPoll) {
    for (std::uint8_t mods : {0, int(kModShift), int(kModCtrl), int(kModAlt)}) {
        // A new console for each modifier keeps a trap or mark from the previous round from
        // supplying the result.
        freshConsole();
        handlerRuns = 0;
        trapFunctionKey(10, countingHandler);
        enableFunctionKey(10);
        pressNow(keys::f10(mods));
        pressNow(keys::f10(mods));
        EXPECT_FALSE(keyAvailable()) << "a trapped key never reaches the queue";
        EXPECT_TRUE(eventIsPending());
        pollEvents();
        pollEvents();
        EXPECT_EQ(handlerRuns, 1) << "presses before a poll do not count up; mods " << int(mods);
        EXPECT_FALSE(eventIsPending());
    }
}

TEST_F(ProgramControlTest, UnarmedF10IsAnOrdinaryExtendedKey) {
    trapFunctionKey(10, countingHandler);  // installed, not armed
    pressNow(keys::f10());
    pollEvents();
    EXPECT_EQ(handlerRuns, 0);
    // The length is given because the text starts with a NUL; built from the bare literal, the
    // string would be empty.
    EXPECT_EQ(readKey(), std::string("\0\x44", 2));
}

TEST_F(ProgramControlTest, APressPendingBeforeTheResetIsClearedAndDoesNotRunOnceReArmed) {
    trapFunctionKey(10, countingHandler);
    enableFunctionKey(10);
    pressNow(keys::f10());
    // The handler is removed and re-installed by a reset: marks cleared.
    clearAndRestart();
    EXPECT_FALSE(eventIsPending());
    trapFunctionKey(10, countingHandler);
    pollEvents();
    EXPECT_EQ(handlerRuns, 0) << "not armed after the reset";
    // An unarmed trap does not run, so the poll above could not reveal a mark that had survived.
    // Arming and polling again does.
    enableFunctionKey(10);
    pollEvents();
    EXPECT_EQ(handlerRuns, 0) << "the press before the reset was cleared";
}

// A trap is held while its handler runs. The first poll runs the handler once; the press made
// inside it only sets the mark, and the second poll brings the count to 2.
TEST_F(ProgramControlTest, HeldTrapIgnoresArmingAndKeepsAPressForALaterPoll) {
    trapFunctionKey(10, rearmingHandler);
    enableFunctionKey(10);
    pressNow(keys::f10());
    pollEvents();
    EXPECT_EQ(handlerRuns, 1);
    EXPECT_TRUE(eventIsPending()) << "re-armed after the handler, the press made during it is pending";
    pollEvents();
    EXPECT_EQ(handlerRuns, 2);
}

TEST_F(ProgramControlTest, OnePollRunsOneHandlerInKeyNumberOrderElevenAndTwelveBeforeFifteen) {
    trapFunctionKey(10, handlerA);
    trapFunctionKey(30, handlerB);
    enableFunctionKey(10);
    enableFunctionKey(30);
    // F11, which is trap 30, is pressed first, yet trap 10 runs first: the number decides, not the
    // order of the presses. The second poll then turns 10 into 1030.
    pressNow(keys::extended(scan::kF11));
    pressNow(keys::f10());
    pollEvents();
    EXPECT_EQ(lastHandler, 10);
    pollEvents();
    EXPECT_EQ(lastHandler, 1030);
    // A trap number without a bound key never fires, even when armed.
    trapFunctionKey(15, handlerC);
    enableFunctionKey(15);
    pollEvents();
    EXPECT_EQ(lastHandler, 1030);
}

// Trap 12 belongs to the cursor-left key. Its mark outlives a poll that finds no handler, and
// installing one later is enough to run it without a new press.
TEST_F(ProgramControlTest, PendingTrapWithoutHandlerIsKeptNotRun) {
    enableFunctionKey(12);
    pressNow(keys::left());
    pollEvents();
    EXPECT_TRUE(eventIsPending());
    trapFunctionKey(12, countingHandler);
    pollEvents();
    EXPECT_EQ(handlerRuns, 1);
}

TEST_F(ProgramControlTest, F10HandlerEndsAtRow25WithStatus0AndTheCursorShown) {
    trapFunctionKey(10, endingHandler);
    enableFunctionKey(10);
    pressNow(keys::f10());
    EXPECT_EQ(runToEnd([] { pollEvents(); }), 0);
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorCol(), 1);
    EXPECT_TRUE(theScreen().cursorVisible);
    // After the end every key is ordinary again.
    pressNow(keys::f10());
    // Ctrl+Break no longer asks for a break either: it waits in the queue behind F10 and reads as
    // two zero bytes.
    pressNow(keys::ctrlBreak());
    EXPECT_EQ(readKey(), std::string("\0\x44", 2));
    EXPECT_EQ(readKey(), std::string("\0\0", 2));
}

TEST_F(ProgramControlTest, ReadKeyGivesEmptyOneCharacterOrZeroAndScanCode) {
    EXPECT_EQ(readKey(), "");
    pressNow(keys::right());
    pressNow(keys::ch('q'));
    EXPECT_EQ(readKey(), std::string("\0\x4d", 2));
    EXPECT_EQ(readKey(), "q");
    EXPECT_EQ(readKey(), "");
}

// keyAvailable may move a key from the queue into the one-key buffer. A second call must not fetch
// another, and both kinds of reader must empty that buffer before the queue, or 'b' would come
// before 'a'.
TEST_F(ProgramControlTest, KeyAvailableKeepsTheKeyForTheNextReader) {
    pressNow(keys::ch('a'));
    pressNow(keys::ch('b'));
    EXPECT_TRUE(keyAvailable());
    EXPECT_TRUE(keyAvailable());
    EXPECT_EQ(readKey(), "a");
    EXPECT_EQ(waitForKeystroke().ch, 'b');
}

// An expected -1 means the call returned and left the break request standing; 0 means it ended the
// program and used the request up.
TEST_F(ProgramControlTest, BreakIsHonouredByReadersPrintsAndTheResetNotByKeyAvailable) {
    struct Case {
        const char* where;
        std::function<void()> call;
        int expect;
    } cases[] = {
        {"keyAvailable", [] { (void)keyAvailable(); }, -1},
        {"pollEvents", [] { pollEvents(); }, -1},
        {"locate", [] { locate(3, 3); }, -1},
        {"printBlanks", [] { printBlanks(3); }, -1},
        {"endLine", [] { endLine(); }, -1},
        {"readKey", [] { (void)readKey(); }, 0},
        {"key wait", [] { (void)waitForKeystroke(); }, 0},
        {"printText", [] { printText("x"); }, 0},
        {"printNumber", [] { printNumber(1.0f); }, 0},
        {"printNumberDouble", [] { printNumberDouble(1.0f); }, 0},
        {"clearAndRestart", [] { clearAndRestart(); }, 0},
    };
    for (const auto& c : cases) {
        freshConsole();
        // Queued ahead of the break so that there is a waiting key to discard.
        pressNow(keys::ch('k'));
        pressNow(keys::ctrlBreak());
        EXPECT_EQ(runToEnd(c.call), c.expect) << c.where;
        if (c.expect == 0) {
            EXPECT_FALSE(keyAvailable()) << c.where << ": waiting keys are discarded";
            EXPECT_FALSE(breakRequested()) << c.where;
        } else {
            EXPECT_TRUE(breakRequested()) << c.where;
        }
    }
}

TEST_F(ProgramControlTest, ResetClearsTrapsAndTheRecordButKeepsScreenAndQueuedKeys) {
    clearScreen();
    printText("still here");
    trapFunctionKey(10, countingHandler);
    enableFunctionKey(10);
    pressNow(keys::ch('1'));
    pressNow(keys::ch('2'));
    EXPECT_TRUE(keyAvailable());  // '1' now in the one-key buffer
    // Zeroed here so that only the reset below is counted.
    resets = 0;
    clearAndRestart();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(trimmedRow(1), "still here");
    EXPECT_EQ(cursorCol(), 11);
    EXPECT_EQ(readKey(), "2") << "the one-key buffer is emptied, the queue kept";
    pressNow(keys::f10());
    EXPECT_EQ(readKey(), std::string("\0\x44", 2)) << "trap removed by the reset";
}

TEST_F(ProgramControlTest, ErrorReportOnTheNextRowInLightGreyWithItsPosition) {
    clearScreen();
    // A colour other than 7, so that the check of the report's colour cannot pass by inheriting
    // the one in use.
    setForeground(12);
    locate(12, 40);
    printText("last output");
    markStep(417);
    EXPECT_EQ(runToEnd([] { runError(11); }), 11);
    EXPECT_EQ(trimmedRow(13), "Error 11 at pgm-ctr: 417");
    EXPECT_EQ(fgAt(13, 1), 7);
    EXPECT_EQ(cursorRow(), 13);
    // The report has 24 characters and starts in column 1, which leaves the cursor in column 25.
    EXPECT_EQ(cursorCol(), 25) << "no line end after the report";
    EXPECT_TRUE(theScreen().cursorVisible);

    markStep(0);
    locate(25, 70);
    EXPECT_EQ(runToEnd([] { runError(6); }), 6);
    EXPECT_EQ(trimmedRow(25), "Error 6") << "position 0 drops the pgm-ctr part; row 25 scrolls";
    EXPECT_EQ(trimmedRow(12), "Error 11 at pgm-ctr: 417") << "the screen scrolled up one row";
}

// A divide fault is reported as error 11 and an invalid one as 5, so the 11 shows that the second
// record did not replace the first.
TEST_F(ProgramControlTest, FirstFaultOfAStepWinsAndIsReportedByTheCheck) {
    EXPECT_EQ(runToEnd([] { checkFloatError(); }), -1);
    recordFloatFault(kFaultDivide);
    recordFloatFault(kFaultInvalid);
    EXPECT_EQ(runToEnd([] { checkFloatError(); }), 11);
    EXPECT_EQ(pendingFloatFault(), kNoFault) << "the report clears the fault";
}

// The pending fault is looked at before the value: 1.5 is finite but still ends with error 5.
// Infinity and not-a-number end with error 6.
TEST_F(ProgramControlTest, NumbersArePrintedOnlyWithoutPendingFaultAndWhenFinite) {
    struct Case {
        numeric::Ext value;
        int fault;
        int expect;
    } cases[] = {
        {1.5f, kFaultInvalid, 5},
        {numeric::Ext::infinity(), kNoFault, 6},
        {numeric::Ext::defaultNaN(), kNoFault, 6},
        {2.5f, kNoFault, -1},
    };
    for (const auto& c : cases) {
        clearScreen();
        // The report goes to the row below, so row 4 stays blank unless the number itself was
        // written.
        locate(4, 40);
        if (c.fault) recordFloatFault(c.fault);
        EXPECT_EQ(runToEnd([&] { printNumber(c.value); }), c.expect);
        if (c.expect > 0)
            EXPECT_EQ(trimmedRow(4), "") << "nothing written before the report";
        else
            EXPECT_EQ(textAt(4, 40, 5), " 2.5 ");
    }
}

// With no keys scripted the input is at its end. Both waits must then end the program, since no
// key could ever wake them.
TEST_F(ProgramControlTest, EndOfInputEndsAKeyWaitWithStatus0) {
    EXPECT_EQ(runToEnd([] { (void)waitForKeystroke(); }), 0);
    EXPECT_EQ(runToEnd([] { waitForKeyOrEvent(); }), 0);
}

// press only scripts the key, while pressNow intercepts it at once, so here the trap is marked
// during the wait itself. The wait returns without running the handler; that is left to the next
// poll.
TEST_F(ProgramControlTest, KeyWaitLoopWakesForATrapEvent) {
    trapFunctionKey(10, countingHandler);
    enableFunctionKey(10);
    press(keys::f10());  // scripted: read only when the wait asks
    EXPECT_EQ(runToEnd([] { waitForKeyOrEvent(); }), -1);
    EXPECT_TRUE(eventIsPending());
    EXPECT_EQ(keysLeft(), 0u);
}

// Such a mark still makes eventIsPending true and a poll cannot clear it. If it ended the wait, a
// loop of waiting and polling would spin without reading another key.
TEST_F(ProgramControlTest, KeyWaitLoopIsNotWokenByAPendingTrapWithoutHandler) {
    enableFunctionKey(10);  // armed, no handler: its press is kept, never run
    press(keys::f10());
    press(keys::ch('a'));
    EXPECT_EQ(runToEnd([] { waitForKeyOrEvent(); }), -1);
    EXPECT_EQ(keysLeft(), 0u) << "the wait went on to the next key instead of returning at once";
    EXPECT_EQ(readKey(), "a");
}

}  // namespace
