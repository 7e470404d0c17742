// The run flow: the restart point with its header, the "More pipe"
// question, the pumping questions, the new-flow loop and the reset.
#include "calc/dialogue.h"
#include "calc/header_lines.h"
#include "calc/numeric.h"
#include "calc/run_moments.h"
#include "calc/run_state.h"

using namespace numeric;

namespace {

RunState& rs = runState;

void drawHeader() {
    step(101);
    trapFunctionKey(10, onF10);
    enableFunctionKey(10);
    step(102);
    rs.revisionText = kRevisionText;  // empty again after a reset
    step(103);
    clearScreen();
    drawTitleLines(104);
    step(106);
    colour(11);
    show(3, 1, kColumnsLine);
    step(107);
    colour(7);
}

// True when another section follows.
bool askMorePipe() {
    step(110);
    reachMoment(RunMoment::kSectionComplete);
    ask(17, 1, "More pipe (y/n) ", rs.answer);
    step(111);
    drawSeparator(18);
    step(112);
    return textEquals(rs.answer, "y");
}

// The next section starts from empty lists; everything else (flow, pipe,
// fluid, the run's totals and first velocity) carries over.
void prepareNextSection() {
    step(113);
    set(rs.morePipe, 1);
    set(rs.totalLengthFt, 0);
    set(rs.totalKff, 0);
    set(rs.totalSpecK, 0);
}

void askPumping() {
    step(120);
    ask(19, 1, "Pump efficiency %=", rs.pumpEffPct);
    step(121);
    const bool noPump = checked(isEqual(ext(rs.pumpEffPct), exact(0)));
    if (noPump) return;
    step(122);
    ask(20, 1, "Electric motor efficiency %=", rs.motorEffPct);
    computePumpPower();
}

void runNewFlowLoop() {
    for (;;) {
        step(130);
        drawSeparator(21);
        step(131);
        wipeInput(22);
        step(132);
        reachMoment(RunMoment::kTotalsComplete);
        ask(22, 1, "New gpm (y,n)", rs.answer);
        step(133);
        if (!textEquals(rs.answer, "y")) return;
        step(134);
        wipeInput(23);
        step(135);
        ask(23, 1, "gpm", rs.newGpm);
        estimateNewFlow();
    }
}

}  // namespace

// The one registration of the record's reset. initConsole's start-up reset
// ran before it, so the record is reset here once by hand for it.
void runCalculator() {
    setRunStateReset(resetRunState);
    resetRunState();
    step(100);
    rs.revisionText = kRevisionText;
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
        askPumping();
        runNewFlowLoop();
        step(140);
        clearAndRestart();
    }
}

void onF10() {
    locate(25, 1);
    endProgram();
}
