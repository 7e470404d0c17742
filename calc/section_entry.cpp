// The entries of one pipe section, on the left half of rows 4 to 15.
#include <string_view>

#include "calc/dialogue.h"
#include "calc/numeric.h"
#include "calc/run_moments.h"
#include "calc/run_state.h"

using namespace numeric;

namespace {

RunState& rs = runState;

constexpr int kSumColumn = 25;

// One list of values (lengths, K/ff, specific K) entered on one row until an
// entry of 0; the running sum stands at column 25 while the next value is
// typed, and the final sum replaces the row. `firstStep` numbers the five
// steps of the list.
void enterList(int firstStep, int row, std::string_view prompt, float& entry, float& total,
               std::string_view totalLabel) {
    for (;;) {
        step(firstStep);
        ask(row, 1, prompt, entry);
        step(firstStep + 1);
        assign(total, ext(entry) + ext(total));
        step(firstStep + 2);
        if (checked(isEqual(ext(entry), exact(0)))) break;
        step(firstStep + 3);
        wipeInput(row);
        showNumber(row, kSumColumn, total);
    }
    step(firstStep + 4);
    wipeInput(row);
    show(row, 1, totalLabel, total);
}

bool laterSection() { return checked(isEqual(ext(rs.morePipe), exact(1))); }

void enterFlow() {
    step(230);
    if (laterSection()) {
        step(231);
        ask(8, 1, "Same gpm in pipe (y,n)", rs.answer);
        step(232);
        if (textEquals(rs.answer, "y")) return;
    }
    step(233);
    wipeInput(8);  // the question "Same gpm in pipe" and its answer too
    step(234);
    ask(8, 1, "Gpm thru pipe", rs.gpm);
}

void enterHeads() {
    step(240);
    askHere("Equipment head (feet)", rs.equipHeadFt);
    step(241);
    askHere("Elevation change (feet)", rs.elevChangeFt);
}

void enterPipeType() {
    step(250);
    if (laterSection()) {
        step(251);
        askHere("Same type of pipe (y,n)", rs.answer);
        step(252);
        if (textEquals(rs.answer, "y")) return;  // the previous roughness, no line
        // The pipe-type question is longer than the input half: it is asked
        // on a blank row, and the row is blanked again after every answer.
        wipeWholeRow(11);
    }
    for (;;) {
        step(253);
        ask(11, 1, "Pipe type: comm Steel, drawn Tubing, Other (s,t,o)", rs.answer);
        step(254);
        wipeWholeRow(11);
        step(255);
        if (textEquals(rs.answer, "s")) {
            step(256);
            assign(rs.roughnessFt, single(0.00015f));
            break;
        }
        step(257);
        if (textEquals(rs.answer, "t")) {
            step(258);
            assign(rs.roughnessFt, single(0.000005f));
            break;
        }
        step(259);
        if (textEquals(rs.answer, "o")) {
            step(260);
            askHere("Pipe roughness coeff e", rs.roughnessFt);
            break;
        }
    }
    step(261);
    wipeInput(11);  // over the roughness entry of type o
    show(11, 1, "Pipe roughness coeff e=", rs.roughnessFt);
}

void enterFluid() {
    step(270);
    const bool water = checked(isEqual(ext(rs.fluidIsWater), exact(1)));
    step(271);
    const bool other = checked(isEqual(ext(rs.fluidIsOther), exact(1)));
    if (!water && !other) {
        for (;;) {
            step(272);
            wipeInput(12);  // the answer before, when it is asked again
            ask(12, 1, "Is the fluid water (y/n)", rs.answer);
            step(273);
            if (textEquals(rs.answer, "y")) {
                enterWaterProperties();
                break;
            }
            step(274);
            if (textEquals(rs.answer, "n")) {
                enterOtherFluidProperties();
                break;
            }
        }
    }
    step(275);
    if (!laterSection()) return;
    step(276);
    ask(12, 1, "Same temperature (y,n)", rs.answer);
    step(277);
    if (!textEquals(rs.answer, "n")) return;
    step(278);
    if (checked(isEqual(ext(rs.fluidIsWater), exact(1)))) enterWaterProperties();
    step(279);
    if (checked(isEqual(ext(rs.fluidIsOther), exact(1)))) enterOtherFluidProperties();
}

}  // namespace

void enterSection() {
    step(201);
    wipeInput(4);
    step(202);
    reachMoment(RunMoment::kSectionStarts);
    ask(4, 1, "Pipe ID (inches)", rs.pipeIdIn);

    step(203);
    wipeInput(5);
    enterList(205, 5, "Length (feet)", rs.lengthEntry, rs.totalLengthFt, "Total pipe length=");
    enterList(212, 6, "Valve K/ff", rs.kffEntry, rs.totalKff, "Total K/ff=");
    enterList(219, 7, "specific K=", rs.specKEntry, rs.totalSpecK, "Total specific K =");

    enterFlow();
    enterHeads();
    enterPipeType();
    computeRelativeRoughness();  // every section, before any fluid question
    enterFluid();
}
