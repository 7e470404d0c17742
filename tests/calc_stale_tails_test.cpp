// No text keeps the tail of an older, longer one: each sequence below once
// left one (a shorter value over a longer one, an answer over a longer
// answer, a result over an entry that ran into the output half).
#include <ostream>
#include <string>
#include <vector>

#include "tests/calc_dialogue.h"

namespace {

// `text` is what the row holds, trailing blanks removed. Every cell up to
// `writtenTo` has been written or wiped by then, in colour 7 (beyond it the
// row is as the clear left it).
struct RowExpected {
    int row;
    std::string text;
    int writtenTo = 80;
};

struct TailCase {
    const char* name;
    std::string keys;  // after the key that leaves the help screen
    std::vector<RowExpected> rows;
};

const std::string kZeros40(40, '0');
const std::string kFirst(kWorkedFirstSection);
const std::string kTwoSections = kFirst + "y\r" + std::string(kWorkedSecondSection) + "n\r";

// The input half of a row whose entry ran on past column 39, then a result
// from column 40.
std::string overflowed(const std::string& entryLine, const std::string& result) {
    return entryLine.substr(0, 39) + result;
}

const TailCase kTailCases[] = {
    // The running sum 1.234568E+7 stood at columns 25 to 37.
    {"TotalShorterThanTheRunningSum",
     enterLines({"2.067", "12345678", ""}),
     {{5, "Total pipe length= 1.234568E+7", 39}}},
    {"FluidAnswerAfterALongerAnswer",
     std::string(kWorkedFirstPipe) + enterLines({"yes", "n"}),
     {{12, "Is the fluid water (y/n)? n", 39}}},
    {"FluidQuestionAskedAgainOnABlankInputHalf",
     std::string(kWorkedFirstPipe) + enterLines({"nope"}),
     {{12, "Is the fluid water (y/n)?", 39}}},
    // 71.2951 and 30.89975 at 200 gpm, then 0 at 0 gpm.
    {"ApproxHeadLossShorterThanTheOneBefore",
     kFirst + enterLines({"n", "", "y", "200", "y", ""}),
     {{22, "New gpm (y,n)?                         Approx head loss= 0"},
      {23, "gpm?                                   System delta (psi)= 0"}}},
    {"NewFlowEntryShorterThanTheOneBefore",
     kTwoSections + enterLines({"", "y", "150.000000000000000", "y", "50"}),
     {{23, "gpm? 50                                System delta (psi)= 14.04333"}}},
    // Entries that ran on into the output half before the row's result.
    {"SectionResultOverALongEntry",
     enterLines({"2.067" + kZeros40 + "00000"}) + kFirst.substr(6),
     {{4, overflowed("Pipe ID (inches)? 2.067" + kZeros40, "Reynolds Number= 134975")}}},
    {"RegimeLineOverALongEntry",
     enterLines({"2.067", "100", "", kZeros40 + "0000000000"}) + kFirst.substr(kFirst.find("\r\r100") + 1),
     {{6, "Total K/ff= 0                          Turbulent flow"}}},
    {"TotalsOverALongEntry",
     std::string(kWorkedFirstPipe) + enterLines({"y", "60." + kZeros40 + "0000000", "n"}),
     {{13, overflowed("Temperature, F? 60." + kZeros40, "Velocity head (ft)= 0")}}},
    {"PumpingPowerOverLongEntries",
     kFirst + enterLines({"n", "0.8" + kZeros40, "0.9" + kZeros40}),
     {{19, overflowed("Pump efficiency %=? 0.8" + kZeros40, "Horsepower= .625501")},
      {20, overflowed("Electric motor efficiency %=? 0.9" + kZeros40, "Kw load= .4666237")}}},
    // The pipe-type row: the answer ran past column 70.
    {"PipeTypeAskedAgainAfterALongAnswer",
     std::string(kWorkedFirstPipe.substr(0, kWorkedFirstPipe.size() - 2)) + enterLines({std::string(24, 'x')}),
     {{11, "Pipe type: comm Steel, drawn Tubing, Other (s,t,o)?"}}},
    {"RoughnessLineShorterThanItsEntry",
     std::string(kWorkedFirstPipe.substr(0, kWorkedFirstPipe.size() - 2)) + enterLines({"o", "0.000200"}),
     {{11, "Pipe roughness coeff e= .0002", 80}}},
    {"PipeTypeAfterALongSameTypeAnswer",
     kFirst + "y\r" + enterLines({"4.026", "", "", "", "y", "", "", std::string(34, 'n')}),
     {{11, "Pipe type: comm Steel, drawn Tubing, Other (s,t,o)?"}}},
    {"GpmAfterSameGpmNo",
     kFirst + "y\r" + enterLines({"4.026", "", "", "", "n", "100"}),
     {{8, "Gpm thru pipe? 100", 39}}},
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class TailTest : public CalcTest, public ::testing::WithParamInterface<TailCase> {};

TEST_P(TailTest, NoRowKeepsATail) {
    type(" ");
    type(GetParam().keys);
    ASSERT_EQ(runProgram(), 0) << screenDump();
    for (const RowExpected& r : GetParam().rows) {
        expectRow(r.row, r.text);
        for (int c = 1; c <= r.writtenTo; ++c) ASSERT_EQ(fgAt(r.row, c), 7) << "row " << r.row << " column " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, TailTest, ::testing::ValuesIn(kTailCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
