// The run flow: header, "More pipe", the reset after "New gpm", and F10.
#include <iterator>
#include <string>

#include "tests/calc_dialogue.h"

namespace {

using RunFlowTest = CalcTest;

// Every number of the record, in its declared order.
constexpr float RunState::*kNumbers[] = {
    &RunState::pipeIdIn,         &RunState::lengthEntry,      &RunState::totalLengthFt,
    &RunState::kffEntry,         &RunState::totalKff,         &RunState::specKEntry,
    &RunState::totalSpecK,       &RunState::morePipe,         &RunState::gpm,
    &RunState::equipHeadFt,      &RunState::elevChangeFt,     &RunState::roughnessFt,
    &RunState::relRoughness,     &RunState::fluidIsWater,     &RunState::fluidIsOther,
    &RunState::reynolds,         &RunState::densityLbFt3,     &RunState::viscosityCp,
    &RunState::laminar,          &RunState::invSqrtFfTurb,    &RunState::frictionFactor,
    &RunState::invSqrtFNext,     &RunState::relChange,        &RunState::kPiping,
    &RunState::kFromKff,         &RunState::sectionK,         &RunState::velocityFps,
    &RunState::firstVelocityFps, &RunState::pipingHeadLossFt, &RunState::sectionHeadLossFt,
    &RunState::totalHeadLossFt,  &RunState::totalElevFt,      &RunState::velocityHeadFt,
    &RunState::systemPsi,        &RunState::pumpEffPct,       &RunState::motorEffPct,
    &RunState::horsepower,       &RunState::kwLoad,           &RunState::newGpm,
    &RunState::approxDynHead,    &RunState::approxPsi,        &RunState::waterTempF,
};
static_assert(std::size(kNumbers) == 42);

TEST_F(RunFlowTest, HeaderLinesInTheirColours) {
    type(" ");
    ASSERT_EQ(runProgram(), 0);
    expectAt(1, 1, "-------------------- Piping Head Loss and Pumping Power -------------------", 11);
    expectAt(2, 1, "F10 ^ to exit               by Zerbanquilotten                  rev 7-09-02", 12);
    expectAt(3, 1, "----------- Input Data ------------   --------------- Output --------------", 11);
    expectAt(4, 1, "Pipe ID (inches)? ", 7);
    EXPECT_EQ(theScreen().currentAttribute.fg, 7);
}

TEST_F(RunFlowTest, MorePipeYesStartsTheNextSectionOnAClearedScreen) {
    typeWorkedFirstSection();
    line("y");
    ASSERT_EQ(runProgram(), 0);
    expectAt(2, 1, "F10 ^ to exit               by Zerbanquilotten                  rev 7-09-02", 12);
    expectRow(4, "Pipe ID (inches)?");
    for (int row = 5; row <= 25; ++row) expectRow(row, "");
    EXPECT_EQ(runState().morePipe, 1);
    EXPECT_EQ(runState().totalLengthFt, 0);
    EXPECT_EQ(runState().totalKff, 0);
    EXPECT_EQ(runState().totalSpecK, 0);
    EXPECT_EQ(runState().gpm, 100) << "kept for the next section";
}

// Only a lone lower-case y adds a section; the separator of row 18 is drawn
// whatever the answer.
class MorePipeNoTest : public CalcTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MorePipeNoTest, AnyOtherAnswerLeadsToTheTotals) {
    typeWorkedFirstSection();
    line(GetParam());
    ASSERT_EQ(runProgram(), 0);
    expectAt(18, 1, std::string(75, '-'), 11);
    expectAt(13, 40, "Velocity head (ft)= 0 ");
    expectRow(19, "Pump efficiency %=?");
}

INSTANTIATE_TEST_SUITE_P(Answers, MorePipeNoTest, ::testing::Values("n", "Y", "", "yes", "y "));

TEST_F(RunFlowTest, NewGpmNoResetsTheRunAndStartsAFirstSectionAgain) {
    typeWorkedFirstSection();
    typeWorkedSecondSection();
    type(kWorkedPumping);
    type(kWorkedNewFlow);
    line("n");
    ASSERT_EQ(runProgram(), 0);
    for (float RunState::*number : kNumbers) EXPECT_EQ(runState().*number, 0);
    EXPECT_EQ(runState().revisionText, "rev 7-09-02") << "set again at the restart point";
    EXPECT_EQ(runState().answer, "");
    expectAt(2, 1, "F10 ^ to exit               by Zerbanquilotten                  rev 7-09-02", 12);
    expectRow(4, "Pipe ID (inches)?");
    for (int row = 5; row <= 25; ++row) expectRow(row, "");
}

// After the reset the first section asks the fluid question again and none
// of the Same questions; F10 works again because the restart point re-arms it.
TEST_F(RunFlowTest, AfterTheResetTheFirstSectionQuestionsAndF10ComeBack) {
    typeWorkedFirstSection();
    for (const char* e : {"n", "", "n"}) line(e);
    for (const char* e : {"1", "10", "", "", "", "1", "", "", "t", "y", "60"}) line(e);
    type("n");
    press(keys::f10());
    line("");  // finishes the "More pipe" entry
    line("never read");
    ASSERT_EQ(runProgram(), 0);
    expectLeft(8, "Gpm thru pipe? 1");
    expectLeft(11, "Pipe roughness coeff e= .000005");
    expectLeft(12, "Is the fluid water (y/n)? y");
    expectAt(4, 40, "Reynolds Number= 2789.933 ");
    expectRow(17, "More pipe (y/n) ? n");
    expectRow(18, "");  // the poll before the separator ended the program
    expectRow(13, "Temperature, F? 60");
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorCol(), 1);
    EXPECT_EQ(keysLeft(), 11u) << "nothing was read after F10";
}

// Before the trap is armed F10 is an ordinary key; after the header it ends
// the program once the open entry is finished, leaving the screen as it is.
TEST_F(RunFlowTest, F10OnTheHelpScreenIsAnyKeyAndAfterTheHeaderEndsTheProgram) {
    press(keys::f10());
    type("2.0");
    press(keys::f10(kModShift));
    type("67");
    line("");
    line("100");
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(runState().keyText, std::string("\0\x44", 2));
    expectRow(4, "Pipe ID (inches)? 2.067");
    EXPECT_EQ(runState().pipeIdIn, 2.067f) << "the entry is stored before the program ends";
    expectRow(5, "");
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorCol(), 1);
    EXPECT_EQ(keysLeft(), 4u);
}

TEST_F(RunFlowTest, CtrlBreakInAnEntryEndsTheProgramAtOnce) {
    type(" ");
    type("2.0");
    press(keys::ctrlBreak());
    line("67");
    ASSERT_EQ(runProgram(), 0);
    expectRow(4, "Pipe ID (inches)? 2.0");
    EXPECT_EQ(runState().pipeIdIn, 0);
}

}  // namespace
