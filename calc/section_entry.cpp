// The entries of one pipe section, on the left half of rows 4 to 15.
#include <string_view>

#include "calc/dialogue.h"
#include "calc/numeric.h"
#include "calc/run_moments.h"
#include "calc/run_state.h"

using namespace numeric;

namespace {

RunState& rs() { return runState(); }

constexpr int kSumColumn = 25;

// One list of values (lengths, K/ff, specific K) entered on one row until an
// entry of 0; the running sum stands at column 25 while the next value is
// typed, and the final sum replaces the row. `steps` numbers the five
// steps of the list.
void enterList(StepPositions steps, int row, std::string_view prompt, float& entry, float& total,
               std::string_view totalLabel) {
    for (;;) {
        step(steps, 0);
        ask(row, 1, prompt, entry);
        step(steps, 1);
        assign(total, ext(entry) + ext(total));
        step(steps, 2);
        if (checked(isEqual(ext(entry), exact(0)))) break;
        step(steps, 3);
        wipeInput(row);
        showNumber(row, kSumColumn, total);
    }
    step(steps, 4);
    wipeInput(row);
    show(row, 1, totalLabel, total);
}

bool laterSection() { return checked(isEqual(ext(rs().morePipe), exact(1))); }

void enterFlow() {
    step(steps::kLaterSectionFlow);
    if (laterSection()) {
        step(steps::kAskSameGpm);
        ask(8, 1, "Same gpm in pipe (y,n)", rs().answer);
        step(steps::kSameGpmAnswer);
        if (textEquals(rs().answer, "y")) return;
    }
    step(steps::kWipeSameGpm);
    wipeInput(8);  // the question "Same gpm in pipe" and its answer too
    step(steps::kAskGpm);
    ask(8, 1, "Gpm thru pipe", rs().gpm);
}

void enterHeads() {
    step(steps::kAskEquipmentHead);
    askHere("Equipment head (feet)", rs().equipHeadFt);
    step(steps::kAskElevationChange);
    askHere("Elevation change (feet)", rs().elevChangeFt);
}

void enterPipeType() {
    step(steps::kLaterSectionPipe);
    if (laterSection()) {
        step(steps::kAskSamePipe);
        askHere("Same type of pipe (y,n)", rs().answer);
        step(steps::kSamePipeAnswer);
        if (textEquals(rs().answer, "y")) return;  // the previous roughness, no line
        // The pipe-type question is longer than the input half: it is asked
        // on a blank row, and the row is blanked again after every answer.
        wipeWholeRow(11);
    }
    for (;;) {
        step(steps::kAskPipeType);
        ask(11, 1, "Pipe type: comm Steel, drawn Tubing, Other (s,t,o)", rs().answer);
        step(steps::kWipePipeType);
        wipeWholeRow(11);
        step(steps::kSteelPipe);
        if (textEquals(rs().answer, "s")) {
            step(steps::kSteelRoughness);
            assign(rs().roughnessFt, single(0.00015f));
            break;
        }
        step(steps::kTubingPipe);
        if (textEquals(rs().answer, "t")) {
            step(steps::kTubingRoughness);
            assign(rs().roughnessFt, single(0.000005f));
            break;
        }
        step(steps::kOtherPipe);
        if (textEquals(rs().answer, "o")) {
            step(steps::kAskRoughness);
            askHere("Pipe roughness coeff e", rs().roughnessFt);
            break;
        }
    }
    step(steps::kWipeRoughness);
    wipeInput(11);  // over the roughness entry of type o
    show(11, 1, "Pipe roughness coeff e=", rs().roughnessFt);
}

void enterFluid() {
    step(steps::kFluidWasWater);
    const bool water = checked(isEqual(ext(rs().fluidIsWater), exact(1)));
    step(steps::kFluidWasOther);
    const bool other = checked(isEqual(ext(rs().fluidIsOther), exact(1)));
    if (!water && !other) {
        for (;;) {
            step(steps::kWipeFluidQuestion);
            wipeInput(12);  // the answer before, when it is asked again
            ask(12, 1, "Is the fluid water (y/n)", rs().answer);
            step(steps::kWaterAnswer);
            if (textEquals(rs().answer, "y")) {
                enterWaterProperties();
                break;
            }
            step(steps::kOtherFluidAnswer);
            if (textEquals(rs().answer, "n")) {
                enterOtherFluidProperties();
                break;
            }
        }
    }
    step(steps::kLaterSectionFluid);
    if (!laterSection()) return;
    step(steps::kAskSameTemperature);
    ask(12, 1, "Same temperature (y,n)", rs().answer);
    step(steps::kSameTemperatureAnswer);
    if (!textEquals(rs().answer, "n")) return;
    step(steps::kWaterAgain);
    if (checked(isEqual(ext(rs().fluidIsWater), exact(1)))) enterWaterProperties();
    step(steps::kOtherFluidAgain);
    if (checked(isEqual(ext(rs().fluidIsOther), exact(1)))) enterOtherFluidProperties();
}

}  // namespace

void enterSection() {
    step(steps::kWipePipeId);
    wipeInput(4);
    step(steps::kAskPipeId);
    reachMoment(RunMoment::kSectionStarts);
    ask(4, 1, "Pipe ID (inches)", rs().pipeIdIn);

    step(steps::kWipeLengths);
    wipeInput(5);
    enterList(steps::kLengthList, 5, "Length (feet)", rs().lengthEntry, rs().totalLengthFt, "Total pipe length=");
    enterList(steps::kKffList, 6, "Valve K/ff", rs().kffEntry, rs().totalKff, "Total K/ff=");
    enterList(steps::kSpecificKList, 7, "specific K=", rs().specKEntry, rs().totalSpecK, "Total specific K =");

    enterFlow();
    enterHeads();
    enterPipeType();
    computeRelativeRoughness();  // every section, before any fluid question
    enterFluid();
}
