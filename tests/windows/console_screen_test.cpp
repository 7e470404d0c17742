// The Windows console's own screen: the cell display and the saved state,
// against a screen buffer of a real console. They need a console: the run
// of the unit tests under ctest has none, and skips them, saying so;
// scripts/test-windows runs them again at a terminal, through Wine's
// console, with PIPEHEAD_NEED_CONSOLE set, where a missing console fails.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "console/screen.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_state.h"

namespace {

bool haveConsole() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

#define NEED_CONSOLE()                                                                     \
    do {                                                                                   \
        if (haveConsole()) break;                                                          \
        if (std::getenv("PIPEHEAD_NEED_CONSOLE")) FAIL() << "no console";                  \
        GTEST_SKIP() << "no console here (scripts/test-windows runs these at a terminal)"; \
    } while (false)

// A screen buffer of its own, not shown, with a visible window larger than
// the grid.
class ConsoleScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        NEED_CONSOLE();
        buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(buffer_, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetConsoleScreenBufferSize(buffer_, COORD{100, 30}));
        const SMALL_RECT window{0, 0, 99, 29};
        SetConsoleWindowInfo(buffer_, TRUE, &window);
        ASSERT_TRUE(consoleWindow(buffer_, window_));
        screen_ = Screen{};
    }
    void TearDown() override {
        if (buffer_ != INVALID_HANDLE_VALUE) CloseHandle(buffer_);
    }

    // The character and attribute of a cell of the buffer (rows and
    // columns from 1, as the screen's).
    CHAR_INFO cellAt(int row, int col) const {
        CHAR_INFO cell{};
        SMALL_RECT from{static_cast<SHORT>(col - 1), static_cast<SHORT>(row - 1), static_cast<SHORT>(col - 1),
                        static_cast<SHORT>(row - 1)};
        EXPECT_TRUE(ReadConsoleOutputW(buffer_, &cell, COORD{1, 1}, COORD{0, 0}, &from));
        return cell;
    }
    void scribble(int row, int col, wchar_t ch) const {
        DWORD n;
        WriteConsoleOutputCharacterW(buffer_, &ch, 1, COORD{static_cast<SHORT>(col - 1), static_cast<SHORT>(row - 1)},
                                     &n);
    }
    void put(int row, int col, std::uint8_t ch, CellAttribute attr = {}) {
        screen_.cells[row - 1][col - 1] = ScreenCell{ch, attr};
    }

    HANDLE buffer_ = INVALID_HANDLE_VALUE;
    ConsoleWindow window_;
    Screen screen_;
};

TEST_F(ConsoleScreenTest, CellsShowTheirGlyphsInTheConsolesOwnColours) {
    CellDisplay display(buffer_, screen_, true);
    put(1, 1, 1, CellAttribute{12, 0, false});   // a control code: its glyph, light red
    put(1, 2, 'A', CellAttribute{14, 1, true});  // yellow on blue; the blink cannot be shown
    put(1, 3, 176, CellAttribute{7, 0, false});  // a code above 127
    put(1, 4, 0);                                // code 0 is a blank
    display.flush(screen_);
    struct Want {
        int col;
        wchar_t ch;
        WORD attr;
    };
    for (const Want& w : {Want{1, L'\u263A', FOREGROUND_RED | FOREGROUND_INTENSITY},
                          Want{2, L'A', FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE},
                          Want{3, L'\u2591', FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE},
                          Want{4, L' ', FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE}}) {
        const CHAR_INFO got = cellAt(1, w.col);
        EXPECT_EQ(got.Char.UnicodeChar, w.ch) << "column " << w.col;
        EXPECT_EQ(got.Attributes, w.attr) << "column " << w.col;
    }
}

TEST_F(ConsoleScreenTest, OnlyTheRunOfChangedCellsOfARowIsWritten) {
    CellDisplay display(buffer_, screen_, true);
    display.flush(screen_);
    scribble(2, 10, L'#');  // beyond the change on its row
    scribble(3, 5, L'#');   // on a row that does not change
    put(2, 1, 'x');
    put(2, 3, 'y');
    display.flush(screen_);
    EXPECT_EQ(cellAt(2, 1).Char.UnicodeChar, L'x');
    EXPECT_EQ(cellAt(2, 3).Char.UnicodeChar, L'y');
    EXPECT_EQ(cellAt(2, 10).Char.UnicodeChar, L'#');
    EXPECT_EQ(cellAt(3, 5).Char.UnicodeChar, L'#');
}

TEST_F(ConsoleScreenTest, AClearBlanksTheWholeWindowAndARepaintDrawsAgain) {
    CellDisplay display(buffer_, screen_, true);
    scribble(28, 95, L'#');  // outside the grid, inside the window
    put(1, 1, 'a');
    ++screen_.clearCount;
    display.flush(screen_);
    EXPECT_EQ(cellAt(28, 95).Char.UnicodeChar, L' ');
    EXPECT_EQ(cellAt(1, 1).Char.UnicodeChar, L'a');

    scribble(1, 1, L'#');  // what another program wrote, say
    display.repaint(screen_);
    display.flush(screen_);
    EXPECT_EQ(cellAt(1, 1).Char.UnicodeChar, L'a');
}

TEST_F(ConsoleScreenTest, TheCursorStandsWhereTheModelHasItAndHidesWithIt) {
    CellDisplay display(buffer_, screen_, true);
    screen_.row = 5;
    screen_.col = 7;
    screen_.cursorVisible = true;
    display.flush(screen_);
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(buffer_, &info));
    EXPECT_EQ(info.dwCursorPosition.X, 6);
    EXPECT_EQ(info.dwCursorPosition.Y, 4);
    CONSOLE_CURSOR_INFO cursor;
    ASSERT_TRUE(GetConsoleCursorInfo(buffer_, &cursor));
    EXPECT_TRUE(cursor.bVisible);
    screen_.cursorVisible = false;
    display.flush(screen_);
    ASSERT_TRUE(GetConsoleCursorInfo(buffer_, &cursor));
    EXPECT_FALSE(cursor.bVisible);
}

TEST_F(ConsoleScreenTest, WithoutColourEveryCellHasTheConsolesOwnAttribute) {
    ASSERT_TRUE(SetConsoleTextAttribute(buffer_, FOREGROUND_GREEN | BACKGROUND_RED));
    CellDisplay display(buffer_, screen_, false);
    put(1, 1, 'a', CellAttribute{12, 0, false});
    display.flush(screen_);
    EXPECT_EQ(cellAt(1, 1).Attributes, FOREGROUND_GREEN | BACKGROUND_RED);
}

// The program's modes while it runs, and the console as found afterwards:
// modes, cursor, text attributes, output code page.
TEST_F(ConsoleScreenTest, TheStateFoundIsGivenBack) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD inputBefore, outputBefore;
    ASSERT_TRUE(GetConsoleMode(input, &inputBefore));
    ASSERT_TRUE(GetConsoleMode(buffer_, &outputBefore));
    const CONSOLE_CURSOR_INFO cursorBefore{40, TRUE};
    ASSERT_TRUE(SetConsoleCursorInfo(buffer_, &cursorBefore));
    ASSERT_TRUE(SetConsoleTextAttribute(buffer_, FOREGROUND_BLUE | FOREGROUND_INTENSITY));
    const UINT codePageBefore = GetConsoleOutputCP();

    ASSERT_TRUE(saveConsoleState(ConsoleHandles{input, buffer_}));
    ASSERT_TRUE(enterProgramInputMode());
    DWORD mode;
    ASSERT_TRUE(GetConsoleMode(input, &mode));
    EXPECT_EQ(mode & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
    const CONSOLE_CURSOR_INFO hidden{25, FALSE};
    SetConsoleCursorInfo(buffer_, &hidden);
    SetConsoleTextAttribute(buffer_, FOREGROUND_RED);
    SetConsoleOutputCP(codePageBefore == CP_UTF8 ? 437 : CP_UTF8);

    restoreConsole();
    ASSERT_TRUE(GetConsoleMode(input, &mode));
    EXPECT_EQ(mode, inputBefore);
    ASSERT_TRUE(GetConsoleMode(buffer_, &mode));
    EXPECT_EQ(mode, outputBefore);
    CONSOLE_CURSOR_INFO cursor;
    ASSERT_TRUE(GetConsoleCursorInfo(buffer_, &cursor));
    EXPECT_EQ(cursor.dwSize, 40u);
    EXPECT_TRUE(cursor.bVisible);
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(buffer_, &info));
    EXPECT_EQ(info.wAttributes, FOREGROUND_BLUE | FOREGROUND_INTENSITY);
    EXPECT_EQ(GetConsoleOutputCP(), codePageBefore);
}

// At the end the cursor is left below the text, so the shell's prompt does
// not land inside it; a cursor already below all text stays where it is.
TEST_F(ConsoleScreenTest, TheCursorIsLeftBelowTheText) {
    struct Case {
        int lastTextRow, cursorRow;
        SHORT wantY;  // 0-based row of the cursor afterwards
    };
    for (const Case& c : {Case{3, 2, 3}, Case{3, 3, 3}, Case{20, 1, 20}, Case{3, 10, 9}}) {
        screen_ = Screen{};
        put(1, 1, 'a');
        put(c.lastTextRow, 5, 'z');
        screen_.row = c.cursorRow;
        screen_.col = 7;
        ASSERT_TRUE(SetConsoleCursorPosition(buffer_, COORD{6, static_cast<SHORT>(c.cursorRow - 1)}));
        ASSERT_TRUE(saveConsoleState(ConsoleHandles{GetStdHandle(STD_INPUT_HANDLE), buffer_}));
        ASSERT_TRUE(enterProgramInputMode());
        setConsoleEndScreen(&screen_);
        restoreConsole();
        setConsoleEndScreen(nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info;
        ASSERT_TRUE(GetConsoleScreenBufferInfo(buffer_, &info));
        EXPECT_EQ(info.dwCursorPosition.Y, c.wantY)
            << "text to row " << c.lastTextRow << ", cursor on row " << c.cursorRow;
        EXPECT_EQ(info.dwCursorPosition.X, c.wantY == c.cursorRow - 1 ? 6 : 0);
    }
}

}  // namespace
