// Section hydraulics as the screen shows them: the worked examples as whole
// dialogues, and the run's running totals they leave in the record.
#include <string>
#include <vector>

#include "tests/calc_dialogue.h"

namespace {

struct Line {
    int row;
    std::string text;  // at column 40
};

struct WorkedSection {
    const char* name;
    std::string keys;  // typed after the key that leaves the help screen
    std::vector<Line> results;
};

const WorkedSection kWorkedSections[] = {
    {"OneSectionWater60Steel",
     std::string(kWorkedFirstSection),
     {{4, "Reynolds Number= 134975 "},
      {5, "Fully turbulent ff= 1.93719159157352E-2 "},
      {6, "Turbulent flow"},
      {7, "Pipe friction factor= 2.163819E-2 "},
      {8, "K piping= 12.56209 "},
      {9, "Section K= 12.56209 "},
      {10, "Velocity (ft/sec)= 9.549469 "},
      {11, "Piping head loss (ft)= 17.82378 "},
      {12, "Section Head Loss (ft)=  17.82378 "}}},
    {"SecondSectionWithFittingsAndHeads",
     std::string(kWorkedFirstSection) + "y\r" + std::string(kWorkedSecondSection),
     {{4, "Reynolds Number= 69297.89 "},
      {5, "Fully turbulent ff= 1.66144713486623E-2 "},
      {6, "Turbulent flow"},
      {7, "Pipe friction factor= .0221131 "},
      {8, "K piping= 16.47772 "},
      {9, "Section K= 18.1075 "},
      {10, "Velocity (ft/sec)= 2.51717 "},
      {11, "Piping head loss (ft)= 1.785103 "},
      {12, "Section Head Loss (ft)=  36.7851 "}}},
    // Drawn tubing at a low turbulent Reynolds number: the first pass
    // changes the iterate by more than itself, so a second pass follows.
    {"SmoothPipeTakesTwoPasses",
     enterLines({"1", "10", "", "", "", "1", "", "", "t", "y", "60"}),
     {{4, "Reynolds Number= 2789.933 "},
      {5, "Fully turbulent ff= 1.11145418097827E-2 "},
      {6, "Turbulent flow"},
      {7, "Pipe friction factor= 4.312585E-2 "}}},
    {"ReynoldsExactly2000IsTurbulent",
     enterLines({"1", "", "", "", "2000", "", "", "s", "n", "50.6", "1"}),
     {{4, "Reynolds Number= 2000 "}, {6, "Turbulent flow"}}},
    {"ReynoldsJustBelow2000IsLaminar",
     enterLines({"1", "", "", "", "1999.99", "", "", "s", "n", "50.6", "1"}),
     {{4, "Reynolds Number= 1999.99 "}, {6, "Laminar flow"}, {7, "Pipe friction factor= 3.200016E-2 "}}},
    // No pipe and no fittings: the heads enter the section head unchanged.
    {"EquipmentHeadAndElevationOnly",
     enterLines({"2.067", "", "", "", "100", "12", "-3", "s", "y", "60"}),
     {{8, "K piping= 0 "},
      {9, "Section K= 0 "},
      {11, "Piping head loss (ft)= 0 "},
      {12, "Section Head Loss (ft)=  9 "}}},
};

class WorkedSectionTest : public CalcTest, public ::testing::WithParamInterface<WorkedSection> {};

TEST_P(WorkedSectionTest, ShowsItsResultsAtColumn40) {
    type(" ");
    type(GetParam().keys);
    ASSERT_EQ(runProgram(), 0);  // ends at the "More pipe" wait
    ASSERT_EQ(trimmedRow(17), "More pipe (y/n) ?");
    for (const Line& l : GetParam().results) expectAt(l.row, 40, l.text);
}

INSTANTIATE_TEST_SUITE_P(Examples, WorkedSectionTest, ::testing::ValuesIn(kWorkedSections),
                         [](const auto& info) { return std::string(info.param.name); });

using HydraulicsTest = CalcTest;

TEST_F(HydraulicsTest, TheIterationEndsOnTheSecondIterateOfSmoothPipe) {
    type(" ");
    for (const char* entry : {"1", "10", "", "", "", "1", "", "", "t", "y", "60"}) line(entry);
    ASSERT_EQ(runProgram(), 0);
    // One pass would end at 4.095183 with a relative change of 1.316226.
    EXPECT_EQ(formatSingle(runState().invSqrtFNext), " 4.815387 ");
    EXPECT_EQ(formatSingle(runState().relChange), " .1495629 ");
    EXPECT_EQ(runState().laminar, 0);
}

TEST_F(HydraulicsTest, RunningTotalsAndFirstVelocityAfterOneSection) {
    typeWorkedFirstSection();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(formatSingle(runState().firstVelocityFps), " 9.549469 ");
    EXPECT_EQ(formatSingle(runState().totalHeadLossFt), " 17.82378 ");
    EXPECT_EQ(runState().totalElevFt, 0);
}

TEST_F(HydraulicsTest, RunningTotalsAndFirstVelocityAfterTwoSections) {
    typeWorkedFirstSection();
    typeWorkedSecondSection();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(formatSingle(runState().firstVelocityFps), " 9.549469 ") << "kept from the first section";
    EXPECT_EQ(formatSingle(runState().velocityFps), " 2.51717 ");
    EXPECT_EQ(formatSingle(runState().totalHeadLossFt), " 54.60888 ");
    EXPECT_EQ(formatSingle(runState().totalElevFt), " 25 ");
}

TEST_F(HydraulicsTest, EquipmentHeadAndElevationGoIntoTheRunningTotals) {
    type(" ");
    type(enterLines({"2.067", "", "", "", "100", "12", "-3", "s", "y", "60"}));
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(runState().totalHeadLossFt, 9);
    EXPECT_EQ(runState().totalElevFt, -3);
}

// A laminar section of 1 in steel with a K/ff sum of 10 and no length: other
// fluid of 50.6 cP and 1 lb/ft3 at 1999.99 gpm.
const std::string kLaminarWithKff = enterLines({"1", "", "10", "", "", "1999.99", "", "", "s", "n", "50.6", "1"});

// The regime follows each section's own Reynolds number.
TEST_F(HydraulicsTest, TurbulentSectionAfterALaminarOne) {
    type(" ");
    type(kLaminarWithKff);
    line("y");
    type(enterLines({"1", "", "", "", "n", "3000", "", "", "y", "y"}));
    ASSERT_EQ(runProgram(), 0);
    expectAt(6, 40, "Turbulent flow");
    EXPECT_EQ(runState().laminar, 0);
}

// K piping is 0 (no length), so the section K is the K/ff sum converted with
// the fully turbulent factor of row 5 alone (relative roughness 0.0018).
TEST_F(HydraulicsTest, LaminarSectionConvertsItsKffWithTheFullyTurbulentFactor) {
    type(" ");
    type(kLaminarWithKff);
    ASSERT_EQ(runProgram(), 0);
    expectAt(6, 40, "Laminar flow");
    expectAt(5, 40, "Fully turbulent ff= 2.32352514529033E-2 ");
    expectAt(9, 40, "Section K= .2323525 ");
}

}  // namespace
