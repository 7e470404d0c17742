// The position of every step of the dialogue, each named and numbered once,
// here. The position is what the run-time error report shows after
// " at pgm-ctr:", so no two steps may share one (tests/step_positions_test.cpp
// sees to it). A block of more than one position belongs to a function that
// numbers its own steps from the first (a list entry, the title lines), so
// the whole block is taken here. Positions are stable numbers, grouped by
// the part of the dialogue the step belongs to, a hundred each:
//
//   100s run flow, 200s section entry, 300s fluid properties, 400s section
//   hydraulics, 500s system totals, 600s opening help screen
//
// A new step takes a new name and an unused number of its part's hundred.
#pragma once

// One position, or a block of `count` numbered from `first`.
struct StepPositions {
    // The steps::k constants and kAll fill this struct by position, as {first, count}, so the two
    // fields must keep this order. Were they swapped, the row X(kLengthList, 205, 5) would still
    // compile, but its block would start at 5. Each step's position is derived from this value
    // through at(i): enterList asks for indexes 0 to 4, so with kLengthList its prompt is step
    // 205, the exit test on an entry of 0 is 207, and the total that replaces the row is 209.
    // Changing it moves the whole block, and the error report with it.
    int first;
    // The number of positions the block takes, so its last one is first + count - 1. at() does not
    // compare i with it, so a function that gains a step needs a larger count in its row of the
    // table. For kRunTitleLines (104, 2) the valid indexes are 0 and 1; at(2) would give 106,
    // which is kColumnsLine, and an error there would be reported under the wrong step. A count
    // raised in place must also stay below the next block: kLengthList can grow from 5 to 7,
    // positions 205 to 211, before it meets kKffList at 212.
    int count;
    // The `i`th position of the block (from 0).
    constexpr int at(int i) const { return first + i; }
};

// X(name, first, count) for every block, in order of position.
#define PIPEHEAD_STEP_POSITIONS(X)                                           \
    /* run flow (run_flow.cpp) */                                            \
    X(kProgramStart, 100, 1)                                                 \
    X(kArmF10, 101, 1)                                                       \
    X(kRevisionAgain, 102, 1)                                                \
    X(kClearForRun, 103, 1)                                                  \
    X(kRunTitleLines, 104, 2)                                                \
    X(kColumnsLine, 106, 1)                                                  \
    X(kEntryColour, 107, 1)                                                  \
    X(kAskMorePipe, 110, 1)                                                  \
    X(kMorePipeSeparator, 111, 1)                                            \
    X(kMorePipeAnswer, 112, 1)                                               \
    X(kNextSection, 113, 1)                                                  \
    X(kAskPumpEfficiency, 120, 1)                                            \
    X(kNoPump, 121, 1)                                                       \
    X(kAskMotorEfficiency, 122, 1)                                           \
    X(kNewFlowSeparator, 130, 1)                                             \
    X(kWipeNewFlowQuestion, 131, 1)                                          \
    X(kAskNewFlow, 132, 1)                                                   \
    X(kNewFlowAnswer, 133, 1)                                                \
    X(kWipeNewGpm, 134, 1)                                                   \
    X(kAskNewGpm, 135, 1)                                                    \
    X(kRestart, 140, 1)                                                      \
    /* section entry (section_entry.cpp) */                                  \
    X(kWipePipeId, 201, 1)                                                   \
    X(kAskPipeId, 202, 1)                                                    \
    X(kWipeLengths, 203, 1)                                                  \
    X(kLengthList, 205, 5)                                                   \
    X(kKffList, 212, 5)                                                      \
    X(kSpecificKList, 219, 5)                                                \
    X(kLaterSectionFlow, 230, 1)                                             \
    X(kAskSameGpm, 231, 1)                                                   \
    X(kSameGpmAnswer, 232, 1)                                                \
    X(kWipeSameGpm, 233, 1)                                                  \
    X(kAskGpm, 234, 1)                                                       \
    X(kAskEquipmentHead, 240, 1)                                             \
    X(kAskElevationChange, 241, 1)                                           \
    X(kLaterSectionPipe, 250, 1)                                             \
    X(kAskSamePipe, 251, 1)                                                  \
    X(kSamePipeAnswer, 252, 1)                                               \
    X(kAskPipeType, 253, 1)                                                  \
    X(kWipePipeType, 254, 1)                                                 \
    X(kSteelPipe, 255, 1)                                                    \
    X(kSteelRoughness, 256, 1)                                               \
    X(kTubingPipe, 257, 1)                                                   \
    X(kTubingRoughness, 258, 1)                                              \
    X(kOtherPipe, 259, 1)                                                    \
    X(kAskRoughness, 260, 1)                                                 \
    X(kWipeRoughness, 261, 1)                                                \
    X(kFluidWasWater, 270, 1)                                                \
    X(kFluidWasOther, 271, 1)                                                \
    X(kWipeFluidQuestion, 272, 1)                                            \
    X(kWaterAnswer, 273, 1)                                                  \
    X(kOtherFluidAnswer, 274, 1)                                             \
    X(kLaterSectionFluid, 275, 1)                                            \
    X(kAskSameTemperature, 276, 1)                                           \
    X(kSameTemperatureAnswer, 277, 1)                                        \
    X(kWaterAgain, 278, 1)                                                   \
    X(kOtherFluidAgain, 279, 1)                                              \
    /* fluid properties (fluid_properties.cpp) */                            \
    X(kWaterChosen, 301, 1)                                                  \
    X(kAskTemperature, 302, 1)                                               \
    X(kWaterViscosity, 303, 1)                                               \
    X(kWaterDensity, 304, 1)                                                 \
    X(kShowViscosity, 305, 1)                                                \
    X(kShowDensity, 306, 1)                                                  \
    X(kOtherFluidChosen, 311, 1)                                             \
    X(kAskViscosity, 312, 1)                                                 \
    X(kAskDensity, 313, 1)                                                   \
    /* section hydraulics (hydraulics.cpp) */                                \
    X(kRelativeRoughness, 401, 1)                                            \
    X(kVelocity, 402, 1)                                                     \
    X(kReynolds, 410, 1)                                                     \
    X(kShowReynolds, 411, 1)                                                 \
    X(kRegime, 412, 1)                                                       \
    X(kFullyTurbulent, 413, 1)                                               \
    X(kShowFullyTurbulent, 414, 1)                                           \
    X(kLaminarTest, 415, 1)                                                  \
    X(kIterationStart, 420, 1)                                               \
    X(kIterationNext, 421, 1)                                                \
    X(kIterationChange, 422, 1)                                              \
    X(kIterationTake, 423, 1)                                                \
    X(kIterationDone, 424, 1)                                                \
    X(kFrictionChoice, 430, 1)                                               \
    X(kLaminarFriction, 431, 1)                                              \
    X(kTurbulentFriction, 432, 1)                                            \
    X(kShowFriction, 433, 1)                                                 \
    X(kPipingK, 434, 1)                                                      \
    X(kShowPipingK, 435, 1)                                                  \
    X(kKffK, 436, 1)                                                         \
    X(kSectionK, 437, 1)                                                     \
    X(kShowSectionK, 438, 1)                                                 \
    X(kShowVelocity, 439, 1)                                                 \
    X(kFirstSectionTest, 440, 1)                                             \
    X(kFirstVelocity, 441, 1)                                                \
    X(kPipingHeadLoss, 442, 1)                                               \
    X(kShowPipingHeadLoss, 443, 1)                                           \
    X(kSectionHeadLoss, 444, 1)                                              \
    X(kTotalHeadLoss, 445, 1)                                                \
    X(kTotalElevation, 446, 1)                                               \
    X(kShowSectionHeadLoss, 447, 1)                                          \
    /* system totals, pumping power, flow re-estimate (system_totals.cpp) */ \
    X(kVelocityHead, 501, 1)                                                 \
    X(kShowVelocityHead, 502, 1)                                             \
    X(kAddVelocityHead, 503, 1)                                              \
    X(kShowTotalHeadLoss, 504, 1)                                            \
    X(kSystemPsi, 505, 1)                                                    \
    X(kShowSystemPsi, 506, 1)                                                \
    X(kPumpEfficiency, 511, 1)                                               \
    X(kMotorEfficiency, 512, 1)                                              \
    X(kHorsepower, 513, 1)                                                   \
    X(kShowHorsepower, 514, 1)                                               \
    X(kKwLoad, 515, 1)                                                       \
    X(kShowKwLoad, 516, 1)                                                   \
    X(kApproxHead, 521, 1)                                                   \
    X(kShowApproxHead, 522, 1)                                               \
    X(kApproxPsi, 523, 1)                                                    \
    X(kShowApproxPsi, 524, 1)                                                \
    /* opening help screen (help_screen.cpp) */                              \
    X(kHelpClear, 601, 1)                                                    \
    X(kHelpTitleLines, 602, 2)                                               \
    X(kHelpEmptyRow, 604, 1)                                                 \
    X(kHelpColour, 605, 1)                                                   \
    X(kHelpParagraph1, 606, 1)                                               \
    X(kHelpParagraph2, 607, 1)                                               \
    X(kHelpParagraph3, 608, 1)                                               \
    X(kHelpParagraph4, 609, 1)                                               \
    X(kHelpLastLine, 610, 1)                                                 \
    X(kWaitForAnyKey, 620, 1)                                                \
    X(kTakeTheKey, 621, 1)

namespace steps {
// Turns one row of the table into one constant: X(kLengthList, 205, 5) becomes inline constexpr
// StepPositions kLengthList{205, 5}. The semicolon belongs to the macro because the table puts
// nothing between its rows. With inline, the sources that include this header share one object per
// name instead of clashing at link time. A name used twice is a redefinition and stops the build,
// but two names with the same number compile without complaint, which is why the numbers need a
// test of their own. In enterList the parameter called steps hides this namespace, so constants
// cannot be reached there as steps::kName.
#define PIPEHEAD_STEP_CONSTANT(name, first, count) inline constexpr StepPositions name{first, count};
// Runs the table once with the macro above as X, which declares the constants. The same table is
// run again below to fill kAll, so a row added there reaches both and neither can fall behind the
// other. No constant refers to another, so the order of the rows matters only to readers and to
// the order of kAll. Notes between the rows have to be block comments: the backslashes join the
// table into one logical line before comments are removed, so a double-slash note would swallow
// every row after it.
PIPEHEAD_STEP_POSITIONS(PIPEHEAD_STEP_CONSTANT)
#undef PIPEHEAD_STEP_CONSTANT

// Every block, for the test that no position is taken twice.
#define PIPEHEAD_STEP_LISTED(name, first, count) StepPositions{first, count},
inline constexpr StepPositions kAll[] = {PIPEHEAD_STEP_POSITIONS(PIPEHEAD_STEP_LISTED)};
#undef PIPEHEAD_STEP_LISTED
}  // namespace steps
