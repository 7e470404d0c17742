// Arithmetic faults in a dialogue: the report, its position, and what of
// the failing step is (not) on the screen. The report starts on the row
// below the cursor, which stands after the last line or entry written.
#include <string>
#include <vector>

#include "tests/calc_dialogue.h"

namespace {

struct FaultCase {
    const char* name;
    std::vector<std::string> entries;  // after the key that leaves the help screen
    int number;
    int position;
    int reportRow;
    std::vector<std::pair<int, std::string>> shown;  // (row, text at column 40) shown before the fault
    int firstRowNotShown;                            // column 40 of this row stays empty (0: none)
};

const FaultCase kFaults[] = {
    // The relative roughness divides by the diameter before the fluid is asked.
    {"PipeIdZero", {"", "100", "", "", "", "100", "", "", "s"}, 11, 401, 13, {}, 4},
    {"ViscosityZero", {"2.067", "100", "", "", "", "100", "", "", "s", "n", "", "62.4"}, 11, 410, 16, {}, 4},
    // ln(0) for the fully turbulent factor, after the Reynolds line.
    {"RoughnessZero",
     {"2.067", "100", "", "", "", "100", "", "", "o", "", "y", "60"},
     5,
     413,
     6,
     {{4, "Reynolds Number= 134975 "}},
     5},
    {"RoughnessNegative",
     {"2.067", "100", "", "", "", "100", "", "", "o", "-0.0001", "y", "60"},
     5,
     413,
     6,
     {{4, "Reynolds Number= 134975 "}},
     5},
    // A relative roughness of 3.7 makes the fully turbulent 1/sqrt(f) zero:
    // forming the factor for its line divides by it.
    {"FullyTurbulentFactorOfZeroDivides", {"12", "", "", "", "100", "", "", "o", "3.7", "y", "60"}, 11, 414, 6, {}, 5},
    // Flow 0: Reynolds 0 is laminar, 64/0 after the regime line.
    {"FlowZero",
     {"2.067", "100", "", "", "", "", "", "", "s", "y", "60"},
     11,
     431,
     8,
     {{4, "Reynolds Number= 0 "}, {6, "Laminar flow"}},
     7},
    {"MotorEfficiencyZero",
     {"2.067", "100", "", "", "", "100", "", "", "s", "y", "60", "n", "0.8", ""},
     11,
     513,
     22,
     {{15, "System delta (psi)= 7.724937 "}},
     19},
    // A typed number beyond single range fails when it is stored.
    {"EntryBeyondSingleRange", {"1E39"}, 6, 202, 6, {}, 0},
    {"TemperatureBeyondSingleRange", {"2.067", "100", "", "", "", "100", "", "", "s", "y", "-1e39"}, 6, 302, 15, {}, 0},
    // A temperature whose quartic leaves single range.
    {"ViscosityBeyondSingleRange", {"2.067", "100", "", "", "", "100", "", "", "s", "y", "1e12"}, 6, 303, 15, {}, 0},
};

class FaultTest : public CalcTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, EndsWithTheReportBelowTheLastOutput) {
    const FaultCase& c = GetParam();
    type(" ");
    for (const std::string& e : c.entries) line(e);
    const int status = runProgram();
    EXPECT_NE(status, -1);
    expectAt(c.reportRow, 1, errorReport(c.number, c.position), 7);
    expectRow(c.reportRow, errorReport(c.number, c.position));
    EXPECT_EQ(cursorRow(), c.reportRow);
    EXPECT_EQ(cursorCol(), static_cast<int>(errorReport(c.number, c.position).size()) + 1);
    for (const auto& [row, text] : c.shown) expectAt(row, 40, text);
    if (c.firstRowNotShown != 0) {
        EXPECT_EQ(textAt(c.firstRowNotShown, 40, 41), std::string(41, ' ')) << "row " << c.firstRowNotShown;
    }
    if (HasFailure()) ADD_FAILURE() << c.name << "\n" << screenDump();
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

using FaultDetailTest = CalcTest;

TEST_F(FaultDetailTest, PipeIdZeroFailsBeforeTheFluidQuestion) {
    type(" ");
    for (const char* e : {"", "100", "", "", "", "100", "", "", "s", "y", "60"}) line(e);
    runProgram();
    expectRow(11, "Pipe roughness coeff e= .00015");
    expectRow(12, "");
    expectRow(13, errorReport(11, 401));
}

}  // namespace
