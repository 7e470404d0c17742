// The terminal layer's last move at the end: the cursor below the screen's
// text, so that what comes after the program never lands on it.
#include "platform/terminal/raw_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"

namespace {

struct EndCase {
    const char* name;
    std::vector<int> textRows;  // rows holding a character other than a blank
    int cursorRow;
    std::string move;
};

std::string moveFor(const EndCase& c) {
    Screen screen;
    for (int r : c.textRows) screen.cells[r - 1][9].ch = 'x';
    screen.cells[0][0].ch = 0;  // a cell of code 0 shows as a blank
    screen.row = c.cursorRow;
    screen.col = 30;
    char out[16];
    return std::string(out, cursorBelowText(screen, out));
}

TEST(CursorBelowText, GoesToColumnOneOfTheRowBelowTheLastText) {
    const EndCase cases[] = {
        {"blank screen", {}, 1, ""},
        {"an entry on row 4, the cursor in it", {1, 2, 3, 4}, 4, "\x1b[4H\r\n"},
        {"text below the cursor", {3, 12}, 5, "\x1b[12H\r\n"},
        {"the cursor below all text (F10 on row 25)", {1, 3, 4}, 25, ""},
        {"text on row 25: the line feed scrolls", {1, 25}, 25, "\x1b[25H\r\n"},
        {"text on row 25, the cursor above", {24, 25}, 2, "\x1b[25H\r\n"},
    };
    for (const EndCase& c : cases) EXPECT_EQ(moveFor(c), c.move) << c.name;
}

}  // namespace
