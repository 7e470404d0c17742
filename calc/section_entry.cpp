// The entries of one pipe section, on the left half of rows 4 to 15.
#include <string_view>

#include "calc/dialogue.h"
#include "calc/numeric.h"
#include "calc/run_state.h"

using namespace numeric;

namespace {

RunState& rs = runState;

constexpr int kSumColumn = 25;
// Rows 4 to 7 are wiped with 30 blanks: wide enough for a prompt, its entry
// and a running sum at column 25.
constexpr int kListWipe = 30;
// Row 8 is wiped with 22 blanks, the length of "Same gpm in pipe (y,n)"
// alone: the "? " and the answer after it stay until the new entry covers them.
constexpr int kGpmWipe = 22;
// Row 11 is wiped with 70 blanks, enough for the whole pipe-type question
// and its answer.
constexpr int kPipeTypeWipe = 70;

// One list of values (lengths, K/ff, specific K) entered on one row until an
// entry of 0; the running sum stands at column 25 while the next value is
// typed, and the final sum replaces the row. `firstStep` numbers the five
// steps of the list.
void enterList(int firstStep, int row, std::string_view prompt, float& entry, float& total,
               std::string_view totalLabel) {
    for (;;) {
        step(firstStep);
        entry = store(askNumber(row, 1, prompt));
        checkFloatError();
        step(firstStep + 1);
        total = store(ext(entry) + ext(total));
        checkFloatError();
        step(firstStep + 2);
        const bool last = isEqual(ext(entry), exact(0));
        checkFloatError();
        if (last) break;
        step(firstStep + 3);
        wipeRow(row, kListWipe);
        pollEvents();
        locate(row, kSumColumn);
        pollEvents();
        printNumber(total);
        pollEvents();
        endLine();
    }
    step(firstStep + 4);
    wipeRow(row, kListWipe);
    pollEvents();
    showLine(row, 1, totalLabel, total);
}

bool laterSection() {
    const bool later = isEqual(ext(rs.morePipe), exact(1));
    checkFloatError();
    return later;
}

void enterFlow() {
    step(230);
    if (laterSection()) {
        step(231);
        rs.answer = askText(8, 1, "Same gpm in pipe (y,n)");
        step(232);
        if (textEquals(rs.answer, "y")) return;
    }
    step(233);
    wipeRow(8, kGpmWipe);
    step(234);
    rs.gpm = store(askNumber(8, 1, "Gpm thru pipe"));
    checkFloatError();
}

void enterHeads() {
    step(240);
    rs.equipHeadFt = store(inputNumber("Equipment head (feet)"));
    checkFloatError();
    step(241);
    rs.elevChangeFt = store(inputNumber("Elevation change (feet)"));
    checkFloatError();
}

void enterPipeType() {
    step(250);
    if (laterSection()) {
        step(251);
        rs.answer = inputText("Same type of pipe (y,n)");
        step(252);
        if (textEquals(rs.answer, "y")) return;  // the previous roughness, no line
    }
    for (;;) {
        step(253);
        rs.answer = askText(11, 1, "Pipe type: comm Steel, drawn Tubing, Other (s,t,o)");
        step(254);
        wipeRow(11, kPipeTypeWipe);
        pollEvents();
        locate(11, 1);
        step(255);
        if (textEquals(rs.answer, "s")) {
            step(256);
            rs.roughnessFt = store(single(0.00015f));
            break;
        }
        step(257);
        if (textEquals(rs.answer, "t")) {
            step(258);
            rs.roughnessFt = store(single(0.000005f));
            break;
        }
        step(259);
        if (textEquals(rs.answer, "o")) {
            step(260);
            rs.roughnessFt = store(inputNumber("Pipe roughness coeff e"));
            checkFloatError();
            break;
        }
    }
    step(261);
    showLine(11, 1, "Pipe roughness coeff e=", rs.roughnessFt);
}

void enterFluid() {
    step(270);
    const bool water = isEqual(ext(rs.fluidIsWater), exact(1));
    checkFloatError();
    step(271);
    const bool other = isEqual(ext(rs.fluidIsOther), exact(1));
    checkFloatError();
    if (!water && !other) {
        for (;;) {
            step(272);
            rs.answer = askText(12, 1, "Is the fluid water (y/n)");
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
    rs.answer = askText(12, 1, "Same temperature (y,n)");
    step(277);
    if (!textEquals(rs.answer, "n")) return;
    step(278);
    const bool againWater = isEqual(ext(rs.fluidIsWater), exact(1));
    checkFloatError();
    if (againWater) enterWaterProperties();
    step(279);
    const bool againOther = isEqual(ext(rs.fluidIsOther), exact(1));
    checkFloatError();
    if (againOther) enterOtherFluidProperties();
}

}  // namespace

void enterSection() {
    step(201);
    wipeRow(4, kListWipe);
    step(202);
    rs.pipeIdIn = store(askNumber(4, 1, "Pipe ID (inches)"));
    checkFloatError();

    step(203);
    wipeRow(5, kListWipe);
    enterList(205, 5, "Length (feet)", rs.lengthEntry, rs.totalLengthFt, "Total pipe length=");
    enterList(212, 6, "Valve K/ff", rs.kffEntry, rs.totalKff, "Total K/ff=");
    enterList(219, 7, "specific K=", rs.specKEntry, rs.totalSpecK, "Total specific K =");

    enterFlow();
    enterHeads();
    enterPipeType();
    computeRelativeRoughness();  // every section, before any fluid question
    enterFluid();
}
