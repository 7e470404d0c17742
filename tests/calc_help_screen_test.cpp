// The opening help screen, row by row, and its wait for any key.
#include <string>
#include <vector>

#include "tests/calc_dialogue.h"

namespace {

// One row of the expected screen. Rows and columns count from 1, and the colour is the foreground
// that every cell of the text must have.
struct HelpRow {
    int row;
    int column;
    int colour;
    std::string text;  // "" for an empty row
};

// Lists all 25 rows, the empty ones too, so text left over or drawn where none belongs fails the
// comparison.
const std::vector<HelpRow> kHelpScreen = {
    {1, 1, 11, "-------------------- Piping Head Loss and Pumping Power -------------------"},
    {2, 1, 12, "F10 ^ to exit               by Zerbanquilotten                  rev 7-09-02"},
    {3, 1, 7, ""},
    {4, 1, 7, "This program is for uncompressible fluid flow in piping sections in series."},
    {5, 1, 7, "Parallel or crossover systems will not be solved."},
    {6, 1, 7, ""},
    {7, 1, 7, "Reference: FLOW OF FLUIDS through valves, fittings, and pipe by Crane, 1976"},
    {8, 1, 7, "edition (english units used). Needed for K/ff and K values and fluid para-"},
    {9, 1, 7, "meters other than water. K/ff and K values are from the `K' Factor Table,"},
    {10, 1, 7, "Crane pg A-26, 1976 ed.  See pg A-3 and A-7 for viscosity and density for"},
    {11, 1, 7, "other fluids than water.  This data may be else where for other editions or"},
    {12, 1, 7, "in other data sources."},
    {13, 1, 7, ""},
    {14, 1, 7, "Multiple values of length, K/ff and K maybe entered to facilitate entering"},
    {15, 1, 7, "multiple items in a piping system.  At any prompt, key in the data, or key"},
    {16, 1, 7, "`Enter' (i.e. zero value) to jump to the next prompt. When the 1st diameter"},
    {17, 1, 7, "section of piping has been analyzed, you will have the option to continue"},
    {18, 1, 7, "with another section of piping. If not needed, you may skip the pumping"},
    {19, 1, 7, "power by keying `Enter' at the `Pump Efficiency=?' prompt."},
    {20, 1, 7, ""},
    {21, 1, 7, "At the end, the prompt for `New gpm' allows calculating an approximate head"},
    {22, 1, 7, "loss for a different gpm without entering all new data.  Keying `n' will"},
    {23, 1, 7, "restart the program. F10 `Enter' will terminate the program at any time."},
    {24, 27, 14, "Space key to continue"},
    {25, 1, 7, ""},
};

using HelpScreenTest = CalcTest;

// With no key typed the end of the input ends the wait, leaving the screen
// as the help screen drew it.
TEST_F(HelpScreenTest, RowsInTheirColumnsAndColours) {
    // Something on the screen before the program starts is cleared.
    locate(10, 70);
    // Covers columns 70 to 77 of row 10, whose help text is 73 characters long: without a clear,
    // "text" would still stand in columns 74 to 77 and the row would not match.
    printText("old text");
    ASSERT_EQ(runProgram(), 0);
    for (const HelpRow& r : kHelpScreen) {
        if (r.text.empty()) {
            expectRow(r.row, "");
        } else {
            // The whole row is compared first, so nothing may stand before or after the text: row
            // 24 needs 26 blanks ahead of column 27. The colour is then checked on the text's own
            // cells.
            expectRow(r.row, std::string(r.column - 1, ' ') + r.text);
            expectAt(r.row, r.column, r.text, r.colour);
        }
    }
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorCol(), 1);
    // The colour of the row 24 prompt is still the current one while the program waits.
    EXPECT_EQ(theScreen().currentAttribute.fg, 14);
}

// Exactly one keystroke is taken and kept in keyText; the next one is the
// first of the calculator's entries.
struct AnyKeyCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    KeyPress key;
    std::string keyText;
};

// Keys without a character give two bytes, the first of them zero. Their strings need the explicit
// length 2, as a plain literal would end at the zero and compare as empty.
const AnyKeyCase kAnyKeys[] = {
    {"Space", keys::ch(' '), " "},
    {"Enter", keys::enter(), "\r"},
    {"Letter", keys::ch('q'), "q"},
    {"RightArrow", keys::right(), std::string("\0\x4d", 2)},
    {"F10NotTrappedYet", keys::f10(), std::string("\0\x44", 2)},
};

class AnyKeyTest : public CalcTest, public ::testing::WithParamInterface<AnyKeyCase> {};

TEST_P(AnyKeyTest, LeavesTheHelpScreen) {
    press(GetParam().key);
    // Typed without Enter, so the script ends inside the first entry. Had the wait taken two keys,
    // the 7 would be missing from row 4.
    type("7");
    ASSERT_EQ(runProgram(), 0);
    expectRow(4, "Pipe ID (inches)? 7");
    EXPECT_EQ(runState().keyText, GetParam().keyText);
}

INSTANTIATE_TEST_SUITE_P(Keys, AnyKeyTest, ::testing::ValuesIn(kAnyKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// The space and the 7 queued behind the break must stay without effect: row 4 keeps its help text
// instead of the first question, and keyText stays empty.
TEST_F(HelpScreenTest, CtrlBreakDuringTheWaitEndsTheProgramAtTheKeyRead) {
    press(keys::ctrlBreak());
    type(" 7");
    ASSERT_EQ(runProgram(), 0);
    expectAt(24, 27, "Space key to continue", 14);
    expectRow(4, "This program is for uncompressible fluid flow in piping sections in series.");
    EXPECT_EQ(runState().keyText, "");
}

}  // namespace
