// Fluid properties: the water correlations as shown, another fluid typed
// in, the fluid question and "Same temperature" in later sections.
#include <string>
#include <vector>

#include "tests/calc_dialogue.h"

namespace {

class FluidTest : public CalcTest {
protected:
    // A first section up to the fluid question, with the worked example's pipe.
    void typeUpToFluid() {
        type(" ");
        type(kWorkedFirstPipe);
    }
    // "More pipe" yes and a second section up to its "Same temperature".
    void typeSecondSectionUpToTemperature() {
        for (const char* entry : {"y", "2.067", "100", "", "", "", "y", "", "", "y"}) line(entry);
    }
};

struct WaterCase {
    const char* typed;
    const char* viscosity;
    const char* density;
};

class WaterTest : public FluidTest, public ::testing::WithParamInterface<WaterCase> {};

TEST_P(WaterTest, CorrelationsAtATemperature) {
    typeUpToFluid();
    line("y");
    line(GetParam().typed);
    ASSERT_EQ(runProgram(), 0);
    expectLeft(13, std::string("Temperature, F?") + (*GetParam().typed ? " " : "") + GetParam().typed);
    expectLeft(14, std::string("Viscosity, cPoise=") + GetParam().viscosity);
    expectLeft(15, std::string("Weight Density, lb/ft3=") + GetParam().density);
    EXPECT_EQ(runState().fluidIsWater, 1);
    EXPECT_EQ(runState().fluidIsOther, 0);
}

INSTANTIATE_TEST_SUITE_P(Temperatures, WaterTest,
                         ::testing::Values(WaterCase{"60", " 1.131917", " 62.41051"},
                                           WaterCase{"32", " 1.781757", " 62.47812"},
                                           WaterCase{"100", " .6786101", " 62.05327"},
                                           WaterCase{"212", " .2900135", " 59.42163"},
                                           WaterCase{"", " 3.11071", " 62.3714"}));

TEST_F(FluidTest, OtherFluidIsTypedInAndNothingIsShownBack) {
    typeUpToFluid();
    line("n");
    line("0.5");
    line("55");
    ASSERT_EQ(runProgram(), 0);
    expectLeft(12, "Is the fluid water (y/n)? n");
    expectLeft(13, "Absolute Viscosity (cPoise)? 0.5");
    expectLeft(14, "Density (lb/ft3)? 55");
    expectLeft(15, "");
    EXPECT_EQ(runState().viscosityCp, 0.5f);
    EXPECT_EQ(runState().densityLbFt3, 55);
    EXPECT_EQ(runState().fluidIsOther, 1);
    EXPECT_EQ(runState().fluidIsWater, 0);
    // The hydraulics use the typed values: 100 * 50.6 * 55 / (0.5 * 2.067)
    // is 269279.152, stored as the single 269279.15625.
    expectAt(4, 40, "Reynolds Number= 269279.2 ");
}

// Only a lone lower-case y or n is an answer; anything else asks again at
// row 12 without wiping it, so the tail of a longer answer stays.
TEST_F(FluidTest, TheFluidQuestionIsAskedUntilYOrN) {
    typeUpToFluid();
    line("Yes");
    line("Y");
    line("y");
    line("60");
    ASSERT_EQ(runProgram(), 0);
    expectLeft(12, "Is the fluid water (y/n)? y");
    expectLeft(13, "Temperature, F? 60");
}

TEST_F(FluidTest, SameTemperatureYesKeepsTheWaterProperties) {
    typeUpToFluid();
    line("y");
    line("60");
    typeSecondSectionUpToTemperature();
    line("y");
    ASSERT_EQ(runProgram(), 0);
    expectLeft(12, "Same temperature (y,n)? y");
    expectLeft(13, "");
    expectLeft(14, "");
    expectAt(4, 40, "Reynolds Number= 134975 ");
}

TEST_F(FluidTest, SameTemperatureNoAsksTheTemperatureAgain) {
    typeUpToFluid();
    line("y");
    line("60");
    typeSecondSectionUpToTemperature();
    line("n");
    line("100");
    ASSERT_EQ(runProgram(), 0);
    expectLeft(12, "Same temperature (y,n)? n");
    expectLeft(13, "Temperature, F? 100");
    expectLeft(14, "Viscosity, cPoise= .6786101");
    expectLeft(15, "Weight Density, lb/ft3= 62.05327");
    EXPECT_EQ(runState().waterTempF, 100);
}

// Only a lower-case n re-enters the fluid; a capital N keeps it.
TEST_F(FluidTest, SameTemperatureCapitalNKeepsTheProperties) {
    typeUpToFluid();
    line("y");
    line("60");
    typeSecondSectionUpToTemperature();
    line("N");
    ASSERT_EQ(runProgram(), 0);
    expectLeft(13, "");
    EXPECT_EQ(runState().waterTempF, 60);
}

TEST_F(FluidTest, SameTemperatureNoForAnotherFluidAsksBothPropertiesAgain) {
    typeUpToFluid();
    line("n");
    line("0.5");
    line("55");
    typeSecondSectionUpToTemperature();
    line("n");
    line("2");
    line("50");
    ASSERT_EQ(runProgram(), 0);
    expectLeft(13, "Absolute Viscosity (cPoise)? 2");
    expectLeft(14, "Density (lb/ft3)? 50");
    expectLeft(15, "");
    EXPECT_EQ(runState().viscosityCp, 2);
    EXPECT_EQ(runState().densityLbFt3, 50);
    EXPECT_EQ(runState().fluidIsWater, 0) << "the water correlations are never used in this run";
}

}  // namespace
