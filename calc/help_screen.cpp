// The opening help screen and its wait for any key.
#include <array>
#include <string_view>

#include "calc/dialogue.h"
#include "calc/header_lines.h"
#include "calc/run_state.h"

namespace {

RunState& rs() { return runState(); }

// Each paragraph is printed as one line of items without line ends between
// them; no two neighbours fit on one row together, so the fit rule starts
// each on a row of its own.
constexpr std::array<std::string_view, 2> kParagraph1 = {
    "This program is for uncompressible fluid flow in piping sections in series.",
    "Parallel or crossover systems will not be solved.",
};
constexpr std::array<std::string_view, 6> kParagraph2 = {
    "Reference: FLOW OF FLUIDS through valves, fittings, and pipe by Crane, 1976",
    "edition (english units used). Needed for K/ff and K values and fluid para-",
    "meters other than water. K/ff and K values are from the `K' Factor Table,",
    "Crane pg A-26, 1976 ed.  See pg A-3 and A-7 for viscosity and density for",
    "other fluids than water.  This data may be else where for other editions or",
    "in other data sources.",
};
constexpr std::array<std::string_view, 6> kParagraph3 = {
    "Multiple values of length, K/ff and K maybe entered to facilitate entering",
    "multiple items in a piping system.  At any prompt, key in the data, or key",
    "`Enter' (i.e. zero value) to jump to the next prompt. When the 1st diameter",
    "section of piping has been analyzed, you will have the option to continue",
    "with another section of piping. If not needed, you may skip the pumping",
    "power by keying `Enter' at the `Pump Efficiency=?' prompt.",
};
constexpr std::array<std::string_view, 3> kParagraph4 = {
    "At the end, the prompt for `New gpm' allows calculating an approximate head",
    "loss for a different gpm without entering all new data.  Keying `n' will",
    "restart the program. F10 `Enter' will terminate the program at any time.",
};

template <std::size_t N>
void printParagraph(StepPositions position, const std::array<std::string_view, N>& texts) {
    step(position);
    for (std::string_view t : texts) text(t);
    lineEnd();
}

}  // namespace

void showHelpScreen() {
    step(steps::kHelpClear);
    clearScreen();
    drawTitleLines(steps::kHelpTitleLines);
    step(steps::kHelpEmptyRow);
    endLine();  // row 3 stays empty
    step(steps::kHelpColour);
    setForeground(7);
    printParagraph(steps::kHelpParagraph1, kParagraph1);
    lineEnd();
    printParagraph(steps::kHelpParagraph2, kParagraph2);
    lineEnd();
    printParagraph(steps::kHelpParagraph3, kParagraph3);
    lineEnd();
    printParagraph(steps::kHelpParagraph4, kParagraph4);
    step(steps::kHelpLastLine);
    moveTo(24, 27);
    colour(14);
    text("Space key to continue");
    lineEnd();
    waitForAnyKey();
}

// Any key ends the wait (F10 too: its trap is not armed yet). The loop
// sleeps between polls until a key or an event arrives.
void waitForAnyKey() {
    for (;;) {
        step(steps::kWaitForAnyKey);
        if (keyAvailable()) break;
        waitForKeyOrEvent();
    }
    step(steps::kTakeTheKey);
    rs().keyText = readKey();
}
