// Section hydraulics as the screen shows them: the worked examples as whole
// dialogues, and the run's running totals they leave in the record.
#include <string>
#include <utility>
#include <vector>

#include "tests/calc_dialogue.h"

namespace {

struct Line {
    int row;
    std::string text;  // at column 40
};

struct WorkedSection {
    const char* name;
    std::vector<std::string> entries;  // typed lines after the key that leaves the help screen
    std::vector<Line> results;
};

// The first section of the worked examples, as typed.
const std::vector<std::string> kWater60Steel = {"2.067", "100", "", "", "", "100", "", "", "s", "y", "60"};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const WorkedSection kWorkedSections[] = {
    {"OneSectionWater60Steel",
     kWater60Steel,
     {{4, "Reynolds Number= 134975 "},
      {5, "Fully turbulent ff= 1.93719159157352E-2 "},
      {6, "Turbulent flow"},
      {7, "Pipe friction factor= 2.163819E-2 "},
      {8, "K piping= 12.56209 "},
      {9, "Section K= 12.56209 "},
      {10, "Velocity (ft/sec)= 9.549469 "},
      {11, "Piping head loss (ft)= 17.82378 "},
      {12, "Section Head Loss (ft)=  17.82378 "}}},
    // Same flow, pipe type and water; 4.026 in, 250 ft, K/ff 68, K 0.5, 10 ft
    // equipment head, 25 ft elevation change.
    {"SecondSectionWithFittingsAndHeads",
     join(kWater60Steel, {"y", "4.026", "250", "", "68", "", "0.5", "", "y", "10", "25", "y", "y"}),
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
     {"1", "10", "", "", "", "1", "", "", "t", "y", "60"},
     {{4, "Reynolds Number= 2789.933 "},
      {5, "Fully turbulent ff= 1.11145418097827E-2 "},
      {6, "Turbulent flow"},
      {7, "Pipe friction factor= 4.312585E-2 "}}},
    {"ReynoldsExactly2000IsTurbulent",
     {"1", "", "", "", "2000", "", "", "s", "n", "50.6", "1"},
     {{4, "Reynolds Number= 2000 "}, {6, "Turbulent flow"}}},
    {"ReynoldsJustBelow2000IsLaminar",
     {"1", "", "", "", "1999.99", "", "", "s", "n", "50.6", "1"},
     {{4, "Reynolds Number= 1999.99 "}, {6, "Laminar flow"}, {7, "Pipe friction factor= 3.200016E-2 "}}},
    // No pipe and no fittings: the heads enter the section head unchanged.
    {"EquipmentHeadAndElevationOnly",
     {"2.067", "", "", "", "100", "12", "-3", "s", "y", "60"},
     {{8, "K piping= 0 "},
      {9, "Section K= 0 "},
      {11, "Piping head loss (ft)= 0 "},
      {12, "Section Head Loss (ft)=  9 "}}},
};

class WorkedSectionTest : public CalcTest, public ::testing::WithParamInterface<WorkedSection> {};

TEST_P(WorkedSectionTest, ShowsItsResultsAtColumn40) {
    type(" ");
    for (const std::string& entry : GetParam().entries) line(entry);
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
    EXPECT_EQ(formatSingle(runState.invSqrtFNext), " 4.815387 ");
    EXPECT_EQ(formatSingle(runState.relChange), " .1495629 ");
    EXPECT_EQ(runState.laminar, 0);
}

TEST_F(HydraulicsTest, RunningTotalsAndFirstVelocityAcrossTwoSections) {
    typeWorkedFirstSection();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(formatSingle(runState.firstVelocityFps), " 9.549469 ");
    EXPECT_EQ(formatSingle(runState.totalHeadLossFt), " 17.82378 ");
    EXPECT_EQ(runState.totalElevFt, 0);

    SetUp();
    typeWorkedFirstSection();
    for (const char* entry : {"y", "4.026", "250", "", "68", "", "0.5", "", "y", "10", "25", "y", "y"}) line(entry);
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(formatSingle(runState.firstVelocityFps), " 9.549469 ") << "kept from the first section";
    EXPECT_EQ(formatSingle(runState.velocityFps), " 2.51717 ");
    EXPECT_EQ(formatSingle(runState.totalHeadLossFt), " 54.60888 ");
    EXPECT_EQ(formatSingle(runState.totalElevFt), " 25 ");
}

TEST_F(HydraulicsTest, EquipmentHeadAndElevationGoIntoTheRunningTotals) {
    type(" ");
    for (const char* entry : {"2.067", "", "", "", "100", "12", "-3", "s", "y", "60"}) line(entry);
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(runState.totalHeadLossFt, 9);
    EXPECT_EQ(runState.totalElevFt, -3);
}

// The regime follows each section's own Reynolds number; the K/ff sum of a
// laminar section is still converted with its fully turbulent factor.
TEST_F(HydraulicsTest, LaminarThenTurbulentSectionInOneRun) {
    type(" ");
    for (const char* entry : {"1", "", "10", "", "", "1999.99", "", "", "s", "n", "50.6", "1"}) line(entry);
    line("y");
    for (const char* entry : {"1", "", "", "", "n", "3000", "", "", "y", "y"}) line(entry);
    ASSERT_EQ(runProgram(), 0);
    expectAt(6, 40, "Turbulent flow");
    EXPECT_EQ(runState.laminar, 0);

    SetUp();
    type(" ");
    for (const char* entry : {"1", "", "10", "", "", "1999.99", "", "", "s", "n", "50.6", "1"}) line(entry);
    ASSERT_EQ(runProgram(), 0);
    expectAt(6, 40, "Laminar flow");
    // K piping is 0 (no length), so the section K is the converted K/ff
    // alone: ten times the fully turbulent factor shown on row 5.
    const long double ffTurb = 1.0L / static_cast<long double>(runState.invSqrtFfTurb);
    EXPECT_EQ(runState.sectionK, static_cast<float>(ffTurb * ffTurb * 10));
    EXPECT_GT(runState.sectionK, 0.1f);
}

}  // namespace
