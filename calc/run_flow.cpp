// The run flow: the restart point with its header, the "More pipe"
// question, the pumping questions, the new-flow loop and the reset.
#include "calc/dialogue.h"
#include "calc/header_lines.h"
#include "calc/numeric.h"
#include "calc/run_moments.h"
#include "calc/run_state.h"

using namespace numeric;

namespace {

RunState& rs() { return runState(); }

void drawHeader() {
    step(steps::kArmF10);
    trapFunctionKey(10, onF10);
    enableFunctionKey(10);
    step(steps::kRevisionAgain);
    rs().revisionText = kRevisionText;  // empty again after a reset
    step(steps::kClearForRun);
    clearScreen();
    drawTitleLines(steps::kRunTitleLines);
    step(steps::kColumnsLine);
    colour(11);
    show(3, 1, kColumnsLine);
    step(steps::kEntryColour);
    colour(7);
}

// True when another section follows.
bool askMorePipe() {
    step(steps::kAskMorePipe);
    reachMoment(RunMoment::kSectionComplete);
    ask(17, 1, "More pipe (y/n) ", rs().answer);
    step(steps::kMorePipeSeparator);
    drawSeparator(18);
    step(steps::kMorePipeAnswer);
    return textEquals(rs().answer, "y");
}

// The next section starts from empty lists; everything else (flow, pipe,
// fluid, the run's totals and first velocity) carries over.
void prepareNextSection() {
    step(steps::kNextSection);
    set(rs().morePipe, 1);
    set(rs().totalLengthFt, 0);
    set(rs().totalKff, 0);
    set(rs().totalSpecK, 0);
}

void askPumping() {
    step(steps::kAskPumpEfficiency);
    ask(19, 1, "Pump efficiency %=", rs().pumpEffPct);
    step(steps::kNoPump);
    const bool noPump = checked(isEqual(ext(rs().pumpEffPct), exact(0)));
    if (noPump) return;
    step(steps::kAskMotorEfficiency);
    ask(20, 1, "Electric motor efficiency %=", rs().motorEffPct);
    computePumpPower();
}

void runNewFlowLoop() {
    for (;;) {
        step(steps::kNewFlowSeparator);
        drawSeparator(21);
        step(steps::kWipeNewFlowQuestion);
        wipeInput(22);
        step(steps::kAskNewFlow);
        reachMoment(RunMoment::kTotalsComplete);
        ask(22, 1, "New gpm (y,n)", rs().answer);
        step(steps::kNewFlowAnswer);
        if (!textEquals(rs().answer, "y")) return;
        step(steps::kWipeNewGpm);
        wipeInput(23);
        step(steps::kAskNewGpm);
        ask(23, 1, "gpm", rs().newGpm);
        estimateNewFlow();
    }
}

}  // namespace

// initConsole's start-up reset has left every field 0 or empty.
void runCalculator() {
    step(steps::kProgramStart);
    rs().revisionText = kRevisionText;
    showHelpScreen();
    startRun();
}

void startRun() {
    for (;;) {
        drawHeader();
        enterSection();
        computeSection();
        if (askMorePipe()) {
            prepareNextSection();
            continue;
        }
        showSystemTotals();
        reachMoment(RunMoment::kTotalsShown);
        askPumping();
        runNewFlowLoop();
        step(steps::kRestart);
        clearAndRestart();
    }
}

void onF10() {
    locate(25, 1);
    endProgram();
}
