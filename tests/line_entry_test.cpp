// Prompted line entry through the real console: the prompt, the editor's
// keys on the screen model, the line end after Enter, and the conversion.
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "console/float_fault.h"
#include "tests/console_fixture.h"

namespace {

using LineEntryTest = ConsoleTest;

// What the display was shown at each present: the cursor and its visibility.
class RecordingDisplay : public Display {
public:
    // Holds only the cursor, not the cells, so a test reads the text from the screen model once
    // the entry is over.
    struct Shown {
        bool cursorVisible;
        int row, col;
        bool operator==(const Shown&) const = default;
    };
    void present(const Screen& screen) override { shown.push_back({screen.cursorVisible, screen.row, screen.col}); }
    // A full redraw goes into the same list as a present, so it would also shift the indexes and
    // sequences the tests compare.
    void repaint(const Screen& screen) override { present(screen); }
    std::vector<Shown> shown;
};

// Neighbouring characters always differ, so an entry cut one short or one long cannot pass for the
// right one.
std::string repeated(std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

TEST_F(LineEntryTest, PromptAndQuestionMarkWrapWithoutTheFitRule) {
    clearScreen();
    locate(5, 75);
    // Keys are queued before the call that reads them; the entry below takes them one by one until
    // its Enter.
    line("y");
    EXPECT_EQ(inputText("Abcdef"), "y");
    // "Abcdef? " is eight characters: it is not moved to a new row but wraps.
    EXPECT_EQ(textAt(5, 75, 6), "Abcdef");
    // The prompt fills columns 75 to 80 of row 5, so "? " takes columns 1 and 2 of row 6 and the y
    // lands in column 3.
    EXPECT_EQ(textAt(6, 1, 3), "? y");
    EXPECT_EQ(cursorRow(), 7);
    EXPECT_EQ(cursorCol(), 1);
}

TEST_F(LineEntryTest, PromptEndingInABlankShowsBeforeTheQuestionMark) {
    clearScreen();
    locate(17, 1);
    line("n");
    EXPECT_EQ(inputText("More pipe (y/n) "), "n");
    EXPECT_EQ(trimmedRow(17), "More pipe (y/n) ? n");
    EXPECT_EQ(fgAt(17, 1), 7);
}

TEST_F(LineEntryTest, EntryTakesTheCurrentColours) {
    clearScreen();
    setForeground(14);
    locate(3, 1);
    line("7");
    EXPECT_EQ(inputNumber("N"), 7.0f);
    EXPECT_EQ(fgAt(3, 1), 14);
    // Column 1 belongs to the prompt and column 4 to the typed digit, as "N? " takes three cells;
    // both must have the colour set before the entry.
    EXPECT_EQ(fgAt(3, 4), 14);
}

TEST_F(LineEntryTest, BackspaceOverARowStartReturnsToColumn80OfTheRowAbove) {
    clearScreen();
    locate(3, 1);
    // A 76-character prompt and "? " leave the entry at column 79.
    type("abc");
    // The c stands at row 4, column 1. This Backspace blanks it and leaves the cursor there; the
    // next one crosses the row start and removes the b in column 80 of row 3.
    type("\b");
    type("\b");
    line("x");
    EXPECT_EQ(inputText(std::string(76, 'p')), "ax");
    EXPECT_EQ(textAt(3, 79, 2), "ax");
    EXPECT_EQ(trimmedRow(4), "") << "the c and its blank are gone";
    EXPECT_EQ(cursorRow(), 5) << "the entry ended in column 80, so the line end leaves row 4 empty";
    EXPECT_EQ(cursorCol(), 1);
}

TEST_F(LineEntryTest, BackspaceLeavesTheCursorOnTheErasedCell) {
    clearScreen();
    locate(3, 1);
    RecordingDisplay shown;
    setDisplay(&shown);
    type("ab\b");
    line("");
    EXPECT_EQ(inputText(std::string(76, 'p')), "a");
    // The prompt, a, b (wrapping to row 4), Backspace, Enter.
    const std::vector<RecordingDisplay::Shown> expected = {
        {true, 3, 79}, {true, 3, 80}, {true, 4, 1}, {true, 3, 80}, {false, 4, 1}};
    // The last element is Enter's: from column 80 of row 3 the line end goes to row 4, column 1,
    // with the cursor already hidden.
    EXPECT_EQ(shown.shown, expected);
    EXPECT_EQ(textAt(3, 79, 2), "a ");
}

TEST_F(LineEntryTest, BackspaceOverAPendingWrapOnRow25DoesNotScroll) {
    clearScreen();
    printText("top");
    locate(25, 1);
    type("ab");  // a in column 79, b in the last cell of the screen
    type("\b");
    line("c");
    // Take the state after the Backspace from a recording of the presents.
    RecordingDisplay shown;
    setDisplay(&shown);
    EXPECT_EQ(inputText(std::string(76, 'p')), "ac");
    // Stops the test here if there are too few records, since the next lines index the vector
    // directly. Record 0 follows the prompt, 1 the a, 2 the b and 3 the Backspace.
    ASSERT_GE(shown.shown.size(), 4u);
    EXPECT_EQ(shown.shown[2], (RecordingDisplay::Shown{true, 25, 1})) << "b owes a scroll";
    EXPECT_EQ(shown.shown[3], (RecordingDisplay::Shown{true, 25, 80})) << "back to the last cell";
    // c filled the last cell again; Enter pays the owed scroll and its own.
    EXPECT_EQ(textAt(23, 79, 2), "ac");
    EXPECT_EQ(textAt(23, 1, 5), "ppppp");
    // Two scrolls lift the entry from row 25 to row 23: one owed by the c in the last cell, one
    // for the line end.
    EXPECT_EQ(trimmedRow(24), "");
    EXPECT_EQ(trimmedRow(25), "");
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorCol(), 1);
    EXPECT_FALSE(theScreen().wrapPending);
}

TEST_F(LineEntryTest, BackspaceAtRowOneColumnOneDoesNothing) {
    // Typing cannot bring the cursor to row 1, column 1 with characters in
    // the line, so the key feed puts it there before the Backspace comes.
    clearScreen();
    std::deque<KeyPress> script = {keys::ch('5'), keys::backspace(), keys::enter()};
    // Hands over one key per call and returns false once the script is empty. The cursor is moved
    // only when the Backspace is next, after the 5 has been echoed at column 4. The lambda refers
    // to the local script, which must outlive the entry.
    setKeyFeeder([&script] {
        if (script.empty()) return false;
        if (script.front() == keys::backspace()) {
            theScreen().row = 1;
            theScreen().col = 1;
        }
        interceptKeyPress(script.front());
        script.pop_front();
        return true;
    });
    EXPECT_EQ(inputNumber("N"), 5.0f) << "the last character stays in the line";
    EXPECT_EQ(textAt(1, 1, 4), "N? 5") << "nothing was blanked";
}

TEST_F(LineEntryTest, BackspaceOnAnEmptyLineDoesNothing) {
    clearScreen();
    locate(2, 1);
    printText("xy");
    locate(3, 1);
    // The line is empty, so neither key may eat into the prompt or climb to the "xy" on the row
    // above.
    type("\b\b");
    press(keys::left());
    line("4");
    EXPECT_EQ(inputNumber("N"), 4.0f);
    EXPECT_EQ(trimmedRow(3), "N? 4");
    EXPECT_EQ(trimmedRow(2), "xy");
}

TEST_F(LineEntryTest, LeftArrowErasesLikeBackspace) {
    clearScreen();
    type("12");
    press(keys::left());
    line("3");
    EXPECT_EQ(inputNumber("N"), 13.0f);
    EXPECT_EQ(trimmedRow(1), "N? 13");
}

TEST_F(LineEntryTest, EscBlanksTheWholeEntryAndTheEntryGoesOn) {
    clearScreen();
    locate(5, 1);
    // Across a row start: the entry begins at column 79.
    type("12345\x1b");
    // The five digits covered columns 79 and 80 of row 5 and columns 1 to 3 of row 6. After Esc
    // the cursor is back at column 79, so Enter leads to row 6, not row 7.
    line("");
    EXPECT_EQ(inputNumber(std::string(76, 'p')), 0.0f);
    EXPECT_EQ(textAt(5, 79, 2), "  ");
    EXPECT_EQ(trimmedRow(6), "");
    EXPECT_EQ(cursorRow(), 6);
    EXPECT_EQ(cursorCol(), 1);

    locate(10, 1);
    type("abc\x1b");
    line("y");
    EXPECT_TRUE(textEquals(inputText("Again"), "y"));
    EXPECT_EQ(trimmedRow(10), "Again? y");
}

TEST_F(LineEntryTest, KeysPastThe255thAreIgnoredAndBackspaceRemovesThe255th) {
    clearScreen();
    const std::string full = repeated(255);
    // The entry begins at row 1, column 3: 78 + 80 + 80 + 17 cells.
    type(full);
    line("XYZ");
    EXPECT_EQ(inputText(""), full);
    // The first three rows hold 78 + 80 + 80 = 238 characters, so the 255th is at row 4, column
    // 17, and an accepted X would show in column 18.
    EXPECT_EQ(textAt(4, 17, 2), std::string(1, full.back()) + " ") << "the extra keys do not show";

    clearScreen();
    type(full);
    type("XYZ\b");
    RecordingDisplay shown;
    setDisplay(&shown);
    // The display is attached while the keys are still queued, so the whole entry is recorded,
    // with Enter's record last and the Backspace's just before it.
    line("");
    EXPECT_EQ(inputText(""), full.substr(0, 254));
    EXPECT_EQ(textAt(4, 16, 2), std::string(1, full[253]) + " ");
    // Before the Backspace the cursor stood after the 255th; it goes back to it.
    ASSERT_GE(shown.shown.size(), 3u);
    EXPECT_EQ(shown.shown.end()[-3], (RecordingDisplay::Shown{true, 4, 18}));
    EXPECT_EQ(shown.shown.end()[-2], (RecordingDisplay::Shown{true, 4, 17}));
}

TEST_F(LineEntryTest, RightArrowAndDeleteStoreCodeZero) {
    clearScreen();
    type("12");
    press(keys::right());
    line("3");
    // Were the zero skipped instead of stored, the conversion would read 123.
    EXPECT_EQ(inputNumber("N"), 12.0f) << "code 0 ends the number";
    EXPECT_EQ(theScreen().at(1, 6).ch, 0) << "shown as a cell of its own";
    EXPECT_EQ(theScreen().at(1, 7).ch, '3');

    locate(2, 1);
    type("y");
    press(keys::del());
    line("");
    const std::string answer = inputText("Q");
    // The length is given because a plain literal would stop at the zero and compare as "y" alone.
    EXPECT_EQ(answer, std::string("y\0", 2));
    EXPECT_FALSE(textEquals(answer, "y"));
    EXPECT_EQ(theScreen().at(2, 5).ch, 0);
}

TEST_F(LineEntryTest, ControlCodesAreStoredAndShownAsCells) {
    clearScreen();
    line("a\tb\x03");
    EXPECT_EQ(inputText("T"), "a\tb\x03");
    EXPECT_EQ(theScreen().at(1, 5).ch, '\t');
    EXPECT_EQ(theScreen().at(1, 7).ch, 3);
    // With the entry starting at column 4, a is there, the Tab in 5 and b in 6; a Tab expanded to
    // a tab stop would push b further right.
    EXPECT_EQ(textAt(1, 6, 1), "b") << "the Tab took one cell";

    line("\t5");
    EXPECT_EQ(inputNumber("N"), 5.0f) << "a leading Tab is a blank to the conversion";
}

TEST_F(LineEntryTest, CursorShowsOnlyWhileTyping) {
    clearScreen();
    locate(4, 1);
    RecordingDisplay shown;
    setDisplay(&shown);
    line("ab");
    EXPECT_EQ(inputText("Q"), "ab");
    // One present for each wait for a key, with the cursor visible, then one after Enter with it
    // hidden.
    const std::vector<RecordingDisplay::Shown> expected = {{true, 4, 4}, {true, 4, 5}, {true, 4, 6}, {false, 5, 1}};
    EXPECT_EQ(shown.shown, expected);
    EXPECT_FALSE(theScreen().cursorVisible);
}

TEST_F(LineEntryTest, TypedAheadKeysGoToTheNextEntriesInOrder) {
    clearScreen();
    line("1,2");
    // The Backspace removes the x before the 4 arrives, so the line converts as "34".
    line("3x\b4");
    line("y ");
    EXPECT_EQ(inputNumber("A"), 1.0f);
    EXPECT_EQ(inputNumber("B"), 34.0f) << "the rest of the first line is dropped";
    const std::string answer = inputText("C");
    EXPECT_EQ(answer, "y ");
    // The trailing blank is part of the answer and counts in the comparison.
    EXPECT_FALSE(textEquals(answer, "y"));
    EXPECT_EQ(trimmedRow(1), "A? 1,2");
    EXPECT_EQ(trimmedRow(2), "B? 34");
    EXPECT_EQ(keysLeft(), 0u);
}

TEST_F(LineEntryTest, LineEndAfterEnterScrollsOnRow25) {
    clearScreen();
    printText("top");
    locate(2, 1);
    printText("second");
    locate(25, 1);
    line("5");
    EXPECT_EQ(inputNumber("N"), 5.0f);
    EXPECT_EQ(trimmedRow(1), "second");
    // A single scroll: the entry moves from row 25 to 24, "second" from row 2 to 1, and "top"
    // leaves the screen.
    EXPECT_EQ(trimmedRow(24), "N? 5");
    EXPECT_EQ(trimmedRow(25), "");
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorCol(), 1);
}

TEST_F(LineEntryTest, EmptyEntryGivesZeroOrTheEmptyText) {
    clearScreen();
    line("");
    line("-");
    line("");
    EXPECT_EQ(inputNumber("A"), 0.0f);
    const float negativeZero = inputNumber("B");
    EXPECT_EQ(negativeZero, 0.0f);
    // Negative zero compares equal to zero, so only the sign bit shows that the lone minus was
    // kept.
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(inputText("C"), "");
}

TEST_F(LineEntryTest, OverflowingNumberIsReportedByTheNextCheck) {
    clearScreen();
    locate(10, 1);
    line("1E39");
    // 1E39 is beyond the largest single, about 3.4E38. The entry still returns normally and leaves
    // the fault pending until checkFloatError.
    EXPECT_EQ(inputNumber("N"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(pendingFloatFault(), kFaultOverflow);
    EXPECT_NE(runToEnd([] { checkFloatError(); }), -1);
    // The entry was on row 10 and its line end moved to row 11; the report ends that row too and
    // prints on row 12.
    EXPECT_EQ(trimmedRow(12), "Error 6") << "the report ends the entry's next row first";
}

TEST_F(LineEntryTest, CtrlBreakEndsTheEntryAtOnce) {
    clearScreen();
    type("12");
    press(keys::ctrlBreak());
    // Queued behind the break, so neither the 3 nor its Enter may reach the screen.
    line("3");
    EXPECT_EQ(runToEnd([] { inputNumber("N"); }), 0);
    EXPECT_EQ(trimmedRow(1), "N? 12");
    EXPECT_EQ(cursorRow(), 1) << "no line end";
}

TEST_F(LineEntryTest, ArmedF10NeverReachesTheEditor) {
    // Static so that the handler, a lambda without captures, can reach it; it is zeroed below
    // because it would keep its value if the test were repeated in one process.
    static int handled;
    handled = 0;
    trapFunctionKey(10, [] { ++handled; });
    enableFunctionKey(10);
    clearScreen();
    type("5");
    press(keys::f10());
    press(keys::f10(kModShift));
    line("6");
    EXPECT_EQ(inputNumber("N"), 56.0f);
    EXPECT_EQ(trimmedRow(1), "N? 56");
    EXPECT_EQ(handled, 0) << "the trap waits for the next poll";
    pollEvents();
    // Two presses, one with Shift, give one run: the trap keeps a pending mark, not a count of
    // presses.
    EXPECT_EQ(handled, 1);
}

}  // namespace
