// System totals, pumping power and the new-flow re-estimate at the end of
// the worked one- and two-section runs.
#include <string>
#include <vector>

#include "tests/calc_dialogue.h"

namespace {

class TotalsTest : public CalcTest {
protected:
    // The worked run of `sections` sections (1 or 2), answered "n" to
    // "More pipe".
    void typeWorkedRun(int sections) {
        typeWorkedFirstSection();
        if (sections == 2) typeWorkedSecondSection();
        line("n");
    }
};

TEST_F(TotalsTest, TwoSectionRunShowsVelocityHeadTotalHeadAndPsi) {
    typeWorkedRun(2);
    ASSERT_EQ(runProgram(), 0);
    expectAt(13, 40, "Velocity head (ft)=-1.317643 ");
    expectAt(14, 40, "Total head loss (ft)= 54.60888 ");
    expectAt(15, 40, "System delta (psi)= 23.66783 ");
    EXPECT_EQ(formatSingle(runState().sectionHeadLossFt), " 35.46746 ")
        << "the last section's head plus the velocity head";
    EXPECT_EQ(formatSingle(runState().totalHeadLossFt), " 54.60888 ") << "unchanged by the velocity head";
    expectLeft(19, "Pump efficiency %=?");
}

TEST_F(TotalsTest, OneSectionRunHasNoVelocityHead) {
    typeWorkedRun(1);
    ASSERT_EQ(runProgram(), 0);
    expectAt(13, 40, "Velocity head (ft)= 0 ");
    expectAt(14, 40, "Total head loss (ft)= 17.82378 ");
    expectAt(15, 40, "System delta (psi)= 7.724937 ");
}

struct PumpCase {
    int sections;
    const char* pumpEff;
    const char* motorEff;
    const char* horsepower;
    const char* kw;
};

class PumpPowerTest : public TotalsTest, public ::testing::WithParamInterface<PumpCase> {};

// The pump lifts the run's total head plus the velocity head; an efficiency
// typed above 1 is a percentage.
TEST_P(PumpPowerTest, HorsepowerAndKwLoad) {
    const PumpCase& c = GetParam();
    typeWorkedRun(c.sections);
    line(c.pumpEff);
    line(c.motorEff);
    ASSERT_EQ(runProgram(), 0);
    expectLeft(19, std::string("Pump efficiency %=? ") + c.pumpEff);
    expectLeft(20, std::string("Electric motor efficiency %=? ") + c.motorEff);
    expectAt(19, 40, std::string("Horsepower= ") + c.horsepower + " ");
    expectAt(20, 40, std::string("Kw load= ") + c.kw + " ");
}

INSTANTIATE_TEST_SUITE_P(Efficiencies, PumpPowerTest,
                         ::testing::Values(PumpCase{2, "0.8", "0.9", "1.870183", "1.395156"},
                                           PumpCase{2, "80", "90", "1.870183", "1.395156"},
                                           PumpCase{2, "1", "1", "1.346532", "1.004513"},
                                           PumpCase{2, "100", "100", "1.346532", "1.004513"},
                                           PumpCase{1, "0.8", "0.9", ".625501", ".4666237"},
                                           PumpCase{1, "80", "90", ".625501", ".4666237"},
                                           PumpCase{1, "1", "1", ".4503607", ".3359691"}));

TEST_F(TotalsTest, EmptyPumpEfficiencySkipsTheMotorAndThePower) {
    typeWorkedRun(2);
    line("");
    ASSERT_EQ(runProgram(), 0);
    expectRow(19, "Pump efficiency %=?");
    expectRow(20, "");
    expectAt(21, 1, std::string(75, '-'), 11);
    expectRow(22, "New gpm (y,n)?");
    EXPECT_EQ(runState().horsepower, 0);
}

struct NewFlowCase {
    int sections;
    const char* newGpm;
    const char* headLoss;
    const char* psi;
};

class NewFlowTest : public TotalsTest, public ::testing::WithParamInterface<NewFlowCase> {};

TEST_P(NewFlowTest, ApproximateHeadLossAndPsi) {
    const NewFlowCase& c = GetParam();
    typeWorkedRun(c.sections);
    line("");
    line("y");
    line(c.newGpm);
    ASSERT_EQ(runProgram(), 0);
    expectAt(22, 40, std::string("Approx head loss= ") + c.headLoss + " ");
    expectAt(23, 40, std::string("System delta (psi)= ") + c.psi + " ");
    expectRow(22, std::string("New gpm (y,n)?                         Approx head loss= ") + c.headLoss);
}

// The elevation part stays unscaled; the same flow gives the system values.
INSTANTIATE_TEST_SUITE_P(Flows, NewFlowTest,
                         ::testing::Values(NewFlowCase{2, "150", "91.61998", "39.70868"},
                                           NewFlowCase{2, "50", "32.40222", "14.04333"},
                                           NewFlowCase{2, "", "25", "10.83516"},
                                           NewFlowCase{2, "100", "54.60888", "23.66783"},
                                           NewFlowCase{1, "200", "71.2951", "30.89975"}));

// Every pass wipes the input half of rows 22 and 23 before asking, and each
// result blanks its row from column 40 first, so a shorter number written
// over a longer one stands alone.
TEST_F(TotalsTest, NewFlowLoopWritesShorterResultsWithoutTails) {
    typeWorkedRun(2);
    line("");
    line("y");
    line("150");
    line("y");
    line("");
    ASSERT_EQ(runProgram(), 0);
    expectAt(22, 40, "Approx head loss= 25 ");
    expectAt(23, 40, "System delta (psi)= 10.83516 ");
    expectRow(22, "New gpm (y,n)?                         Approx head loss= 25");
    expectLeft(23, "gpm?");  // the 150 before it is wiped
    EXPECT_EQ(runState().gpm, 100) << "a new flow never replaces the run's flow";
}

}  // namespace
