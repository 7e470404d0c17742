// Section entry: the question flow of first and later sections, the lists
// with their running sums, the flow and pipe-type questions and their wipes.
#include <string>
#include <vector>

#include "tests/calc_dialogue.h"

namespace {

class SectionEntryTest : public CalcTest {
protected:
    void typeLines(const std::vector<std::string>& entries) {
        for (const std::string& e : entries) line(e);
    }
    // The left half of rows 4 to 17 as expected, each in colour 7.
    void expectEntryRows(const std::vector<std::string>& rows) {
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const int row = 4 + i;
            expectLeft(row, rows[i]);
            if (!rows[i].empty()) expectAt(row, 1, rows[i], 7);
        }
    }
    // An 80-column row built from pieces placed at columns, for rows where
    // wipes leave parts of earlier text standing.
    static std::string rowOf(std::initializer_list<std::pair<int, std::string_view>> pieces) {
        std::string row(80, ' ');
        for (const auto& [column, text] : pieces) row.replace(column - 1, text.size(), text);
        return row;
    }
};

TEST_F(SectionEntryTest, FirstSectionAsksEveryQuestionInOrder) {
    typeWorkedFirstSection();
    ASSERT_EQ(runProgram(), 0);
    expectEntryRows({"Pipe ID (inches)? 2.067", "Total pipe length= 100", "Total K/ff= 0", "Total specific K = 0",
                     "Gpm thru pipe? 100", "Equipment head (feet)?", "Elevation change (feet)?",
                     "Pipe roughness coeff e= .00015", "Is the fluid water (y/n)? y", "Temperature, F? 60",
                     "Viscosity, cPoise= 1.131917", "Weight Density, lb/ft3= 62.41051", "", "More pipe (y/n) ?"});
}

TEST_F(SectionEntryTest, LaterSectionAsksTheSameQuestionsAndNotTheFluid) {
    typeWorkedFirstSection();
    typeWorkedSecondSection();
    ASSERT_EQ(runProgram(), 0);
    expectEntryRows({"Pipe ID (inches)? 4.026", "Total pipe length= 250", "Total K/ff= 68", "Total specific K = .5",
                     "Same gpm in pipe (y,n)? y", "Equipment head (feet)? 10", "Elevation change (feet)? 25",
                     "Same type of pipe (y,n)? y", "Same temperature (y,n)? y", "", "", "", "", "More pipe (y/n) ?"});
    EXPECT_EQ(runState().gpm, 100) << "kept";
    EXPECT_EQ(runState().roughnessFt, 0.00015f) << "kept";
    // The kept roughness over the new diameter.
    EXPECT_EQ(formatSingle(runState().relRoughness), " 4.470939E-4 ");
}

TEST_F(SectionEntryTest, EmptyFirstLengthEndsTheListWithASumOfZero) {
    type(" ");
    typeLines({"2.067", ""});
    ASSERT_EQ(runProgram(), 0);
    expectLeft(5, "Total pipe length= 0");
    expectLeft(6, "Valve K/ff?");
}

// While the next value is typed the running sum stands at column 25.
TEST_F(SectionEntryTest, RunningSumStaysVisibleWhileTheNextLengthIsTyped) {
    type(" ");
    typeLines({"2.067", "100", "50"});
    type("25");
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(rowText(5), rowOf({{1, "Length (feet)? 25"}, {25, " 150 "}}));
}

TEST_F(SectionEntryTest, EmptyEntryReplacesTheRowWithTheTotal) {
    type(" ");
    typeLines({"2.067", "100", "50", ""});
    ASSERT_EQ(runProgram(), 0);
    expectLeft(5, "Total pipe length= 150");
}

// Only the entry is compared with 0, not the sum.
TEST_F(SectionEntryTest, ListGoesOnWhenTheSumComesBackToZero) {
    type(" ");
    typeLines({"2.067", "5", "-5"});
    type("7");
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(rowText(5), rowOf({{1, "Length (feet)? 7"}, {25, " 0 "}}));
}

// The wipe of a list row blanks the input half, columns 1 to 39; what an
// entry typed beyond it left from column 40 on waits for the result line
// of that row.
TEST_F(SectionEntryTest, ListRowsAreWipedOverTheInputHalf) {
    type(" ");
    typeLines({"2.067", "1.000000000000000000000000"});  // prompt and entry reach column 41
    type("2");
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(rowText(5), rowOf({{1, "Length (feet)? 2"}, {25, " 1 "}, {40, "00"}}));
}

TEST_F(SectionEntryTest, KffRunningSumOnRowSix) {
    type(" ");
    typeLines({"2.067", "", "30", "38"});
    type("1");
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(rowText(6), rowOf({{1, "Valve K/ff? 1"}, {25, " 68 "}}));
}

TEST_F(SectionEntryTest, SpecificKRunningSumOnRowSevenUnderTheKffTotal) {
    type(" ");
    typeLines({"2.067", "", "30", "38", "", "0.25", "0.25"});
    type("9");
    ASSERT_EQ(runProgram(), 0);
    expectLeft(6, "Total K/ff= 68");
    EXPECT_EQ(rowText(7), rowOf({{1, "specific K=? 9"}, {25, " .5 "}}));
}

TEST_F(SectionEntryTest, SpecificKTotalOnRowSeven) {
    type(" ");
    typeLines({"2.067", "", "30", "38", "", "0.25", "0.25", ""});
    ASSERT_EQ(runProgram(), 0);
    expectLeft(7, "Total specific K = .5");
    EXPECT_EQ(runState().totalKff, 68);
    EXPECT_EQ(runState().totalSpecK, 0.5f);
}

// "n" wipes the question with its answer before "Gpm thru pipe" is asked.
TEST_F(SectionEntryTest, SameGpmNoWipesTheQuestionAndItsAnswer) {
    typeWorkedFirstSection();
    typeLines({"y", "4.026", "", "", "", "n", "150"});
    ASSERT_EQ(runProgram(), 0);
    expectRow(8, "Gpm thru pipe? 150");
    expectLeft(9, "Equipment head (feet)?");
    EXPECT_EQ(runState().gpm, 150);
}

// Any answer but s, t or o wipes row 11 over 70 columns and asks again.
TEST_F(SectionEntryTest, PipeTypeIsAskedAgainOnAWipedRow) {
    type(" ");
    typeLines({"2.067", "", "", "", "100", "", "", "tubing and more"});
    ASSERT_EQ(runProgram(), 0);
    expectRow(11, "Pipe type: comm Steel, drawn Tubing, Other (s,t,o)?");
}

TEST_F(SectionEntryTest, CapitalPipeTypesAreAskedAgainToo) {
    type(" ");
    typeLines({"2.067", "", "", "", "100", "", "", "x", "S", "t"});
    ASSERT_EQ(runProgram(), 0);
    expectRow(11, "Pipe roughness coeff e= .000005");
    EXPECT_EQ(runState().roughnessFt, 0.000005f);
}

TEST_F(SectionEntryTest, OtherPipeTypeAsksTheRoughnessOnRowEleven) {
    type(" ");
    typeLines({"2.067", "", "", "", "100", "", "", "o"});
    type("0.0002");
    ASSERT_EQ(runProgram(), 0);
    expectRow(11, "Pipe roughness coeff e? 0.0002");
}

TEST_F(SectionEntryTest, OtherPipeTypeShowsTheTypedRoughness) {
    type(" ");
    typeLines({"2.067", "", "", "", "100", "", "", "o", "0.0002"});
    ASSERT_EQ(runProgram(), 0);
    expectRow(11, "Pipe roughness coeff e= .0002");
    expectLeft(12, "Is the fluid water (y/n)?");
    EXPECT_EQ(runState().roughnessFt, 0.0002f);
}

TEST_F(SectionEntryTest, SameTypeOfPipeNoAsksThePipeTypeAgain) {
    typeWorkedFirstSection();
    typeLines({"y", "2.067", "", "", "", "y", "", "", "n", "t"});
    ASSERT_EQ(runProgram(), 0);
    expectRow(11, "Pipe roughness coeff e= .000005");
    expectLeft(12, "Same temperature (y,n)?");
}

}  // namespace
