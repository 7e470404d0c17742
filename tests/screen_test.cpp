// The screen model through the console's screen operations.
#include <string>
#include <vector>

#include "tests/console_fixture.h"

namespace {

using ScreenTest = ConsoleTest;

// The item is ten characters long. From column 71 it fills 71 to 80 exactly, stays on row 5 and
// leaves the cursor at row 6, column 1. From column 72 only nine cells are left, so the whole item
// goes to row 6, and the cursor ends at column 11.
TEST_F(ScreenTest, FitRuleMovesAnItemThatDoesNotFitToTheNextRow) {
    struct Case {
        int column;
        int expectRow, expectStart;
    } cases[] = {{71, 5, 71}, {72, 6, 1}};
    for (const auto& c : cases) {
        clearScreen();
        locate(5, c.column);
        printText("123456789A");  // ten characters, like a number text of eight digits
        EXPECT_EQ(textAt(c.expectRow, c.expectStart, 10), "123456789A") << "column " << c.column;
        EXPECT_EQ(cursorRow(), 6);
        EXPECT_EQ(cursorCol(), c.column == 71 ? 1 : 11) << "column " << c.column;
    }
}

// No row could hold 85 characters, so moving the item down would not help and it is split where it
// stands: 11 cells in columns 70 to 80 of row 3, the other 74 on row 4, with the cursor after them
// at column 75.
TEST_F(ScreenTest, ItemLongerThanARowStartsAtTheCursorAndWraps) {
    clearScreen();
    locate(3, 70);
    printText(std::string(85, 'x'));
    EXPECT_EQ(textAt(3, 70, 11), std::string(11, 'x'));
    EXPECT_EQ(textAt(4, 1, 74), std::string(74, 'x'));
    EXPECT_EQ(cursorRow(), 4);
    EXPECT_EQ(cursorCol(), 75);
}

// Filling column 80 already takes the cursor to row 11, column 1, so the line end starts from
// there and row 11 stays empty.
TEST_F(ScreenTest, EightyCharactersFromRowTenThenLineEndLeavesAnEmptyRow) {
    clearScreen();
    locate(10, 1);
    printText(std::string(80, 'a'));
    EXPECT_EQ(cursorRow(), 11);
    EXPECT_EQ(cursorCol(), 1);
    endLine();
    EXPECT_EQ(cursorRow(), 12);
    EXPECT_EQ(trimmedRow(11), "");
}

TEST_F(ScreenTest, LastCellOfTheScreenOwesAScrollPaidByTheLineEnd) {
    clearScreen();
    locate(1, 1);
    printText("top");
    locate(25, 1);
    printText(std::string(80, 'z'));
    EXPECT_TRUE(theScreen().wrapPending);
    EXPECT_EQ(trimmedRow(1), "top") << "filling the last cell does not scroll";
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorCol(), 1);
    endLine();  // the owed scroll, then the line end's own
    EXPECT_FALSE(theScreen().wrapPending);
    // Two scrolls have moved the full row from 25 to 23, which leaves both rows below it blank.
    EXPECT_EQ(rowText(23), std::string(80, 'z'));
    EXPECT_EQ(trimmedRow(24), "");
    EXPECT_EQ(trimmedRow(25), "");
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorCol(), 1);
}

TEST_F(ScreenTest, LineEndOnRow24MovesDownAndOnRow25Scrolls) {
    clearScreen();
    printText("first");
    locate(24, 1);
    endLine();
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(trimmedRow(1), "first");
    endLine();
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(trimmedRow(1), "") << "row 1 scrolled away";
}

// A scrolled row keeps the attributes it was written with, while the new bottom row takes the
// current ones. Columns 1 and 80 are both checked because the fill has to span the full width.
TEST_F(ScreenTest, ScrollFillsRow25InTheColoursInForce) {
    clearScreen();
    setForeground(12);
    locate(25, 1);
    printText("red");
    setForeground(14);
    endLine();
    EXPECT_EQ(trimmedRow(24), "red");
    EXPECT_EQ(fgAt(24, 1), 12);
    EXPECT_EQ(fgAt(25, 1), 14);
    EXPECT_EQ(fgAt(25, 80), 14);
}

TEST_F(ScreenTest, ArgumentsOutOfRangeRaiseError5AndChangeNothing) {
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"locate(0,1)", [] { locate(0, 1); }},
        {"locate(26,1)", [] { locate(26, 1); }},
        {"locate(1,0)", [] { locate(1, 0); }},
        {"locate(1,81)", [] { locate(1, 81); }},
        {"locate(-1,5)", [] { locate(-1, 5); }},
        {"setForeground(32)", [] { setForeground(32); }},
        {"setForeground(-1)", [] { setForeground(-1); }},
    };
    for (const auto& c : cases) {
        clearScreen();
        locate(7, 9);
        // Colour 3 differs from the report's 7, so the check below can tell that the report set
        // its own colour.
        setForeground(3);
        EXPECT_EQ(runToEnd(c.call), 5) << c.what;
        EXPECT_EQ(theScreen().currentAttribute.fg, 7) << "the report is light grey";
        // The report stands one row below row 7, which shows that the refused call left the
        // cursor's row alone.
        EXPECT_EQ(trimmedRow(8), "Error 5") << c.what;
    }
    // The largest row and column are still accepted; -1 here means the call raised no error.
    EXPECT_EQ(runToEnd([] { locate(25, 80); }), -1);
}

// 31 is 16 + 15: the part above fifteen turns blinking on and the rest is the colour. Setting
// plain 15 afterwards must turn blinking off again.
TEST_F(ScreenTest, ForegroundAboveFifteenBlinks) {
    setForeground(31);
    EXPECT_EQ(theScreen().currentAttribute.fg, 15);
    EXPECT_TRUE(theScreen().currentAttribute.blink);
    setForeground(15);
    EXPECT_FALSE(theScreen().currentAttribute.blink);
}

// The cursor starts at column 5, after "abcd". A count of 80 leaves 0 and moves nothing, 85 leaves
// 5 and ends at column 10, and 255 leaves 15 and ends at column 20.
TEST_F(ScreenTest, BlankRunsCountModulo80) {
    struct Case {
        int count, expectCol;
    } cases[] = {{30, 35}, {80, 5}, {0, 5}, {85, 10}, {255, 20}};
    for (const auto& c : cases) {
        clearScreen();
        locate(5, 1);
        printText("abcd");
        printBlanks(c.count);
        EXPECT_EQ(cursorCol(), c.expectCol) << c.count;
    }
    // Blanks overwrite what they pass and do not just move the cursor: 30 of the 40 marks are
    // wiped, and column 31 still holds one.
    clearScreen();
    locate(5, 1);
    printText(std::string(40, '#'));
    locate(5, 1);
    printBlanks(30);
    EXPECT_EQ(textAt(5, 1, 31), std::string(30, ' ') + "#");
}

TEST_F(ScreenTest, ClearTakesTheColourInForce) {
    setForeground(14);
    clearScreen();
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenCols; ++c) ASSERT_EQ(theScreen().at(r, c), (ScreenCell{' ', {14, 0, false}}));
    printText("x");
    EXPECT_EQ(fgAt(1, 1), 14);
}

// Column 80 is the most telling place for this, as even one cell of advance would wrap to row 5.
TEST_F(ScreenTest, EmptyTextChangesNothing) {
    clearScreen();
    locate(4, 80);
    printText("");
    EXPECT_EQ(cursorRow(), 4);
    EXPECT_EQ(cursorCol(), 80);
}

// Each present is told the rows changed since the one before, whatever the
// display does with them: the console, not the display, takes them.
TEST_F(ScreenTest, EveryPresentIsToldOnlyTheRowsChangedSinceTheLastOne) {
    struct RowsDisplay : Display {
        void present(const Screen& screen) override { seen.push_back(screen.dirtyRows); }
        void repaint(const Screen& screen) override { present(screen); }
        std::vector<std::uint32_t> seen;
    } rows;
    setDisplay(&rows);
    locate(3, 1);
    printText("a");
    locate(7, 1);
    printText("b");
    endLine();
    // Bit r - 1 stands for row r, so 1u << 2 is row 3 and 1u << 6 is row 7. Each of the five calls
    // presents once; the two locates and the line end change no cell and so report 0.
    EXPECT_EQ(rows.seen, (std::vector<std::uint32_t>{0, 1u << 2, 0, 1u << 6, 0}));
    EXPECT_EQ(theScreen().dirtyRows, 0u);
}

}  // namespace
