// The run flow: the restart point with its header, the "More pipe"
// question, the pumping questions, the new-flow loop and the reset.
#include "calc/dialogue.h"
#include "calc/header_lines.h"
#include "calc/numeric.h"
#include "calc/run_state.h"

using namespace numeric;

RunState runState;

void resetRunState() { runState = RunState{}; }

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
    setForeground(11);
    showText(3, 1, kColumnsLine);
    step(107);
    setForeground(7);
}

}  // namespace

void drawTitleLines(int position) {
    step(position);
    setForeground(11);
    pollEvents();
    printText(kTitleLine);
    pollEvents();
    endLine();
    step(position + 1);
    setForeground(12);
    pollEvents();
    locate(2, 1);
    pollEvents();
    printText(kAuthorLine);
    pollEvents();
    printText(rs.revisionText);
    pollEvents();
    endLine();
}

namespace {

void drawSeparator(int row) {
    setForeground(11);
    pollEvents();
    showText(row, 1, kSeparatorLine);
    pollEvents();
    setForeground(7);
}

// True when another section follows.
bool askMorePipe() {
    step(110);
    rs.answer = askText(17, 1, "More pipe (y/n) ");
    step(111);
    drawSeparator(18);
    step(112);
    return textEquals(rs.answer, "y");
}

// The next section starts from empty lists; everything else (flow, pipe,
// fluid, the run's totals and first velocity) carries over.
void prepareNextSection() {
    step(113);
    rs.morePipe = 1;
    pollEvents();
    rs.totalLengthFt = 0;
    pollEvents();
    rs.totalKff = 0;
    pollEvents();
    rs.totalSpecK = 0;
}

void askPumping() {
    step(120);
    rs.pumpEffPct = store(askNumber(19, 1, "Pump efficiency %="));
    checkFloatError();
    step(121);
    const bool noPump = isEqual(ext(rs.pumpEffPct), exact(0));
    checkFloatError();
    if (noPump) return;
    step(122);
    rs.motorEffPct = store(askNumber(20, 1, "Electric motor efficiency %="));
    checkFloatError();
    computePumpPower();
}

void runNewFlowLoop() {
    for (;;) {
        step(130);
        drawSeparator(21);
        step(131);
        wipeRow(22, 20);
        step(132);
        rs.answer = askText(22, 1, "New gpm (y,n)");
        step(133);
        if (!textEquals(rs.answer, "y")) return;
        step(134);
        wipeRow(23, 20);
        step(135);
        rs.newGpm = store(askNumber(23, 1, "gpm"));
        checkFloatError();
        estimateNewFlow();
    }
}

}  // namespace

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
