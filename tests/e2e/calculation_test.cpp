// A whole two-section calculation typed at a real terminal: the screen the
// engineer reads at the end, texts, positions and colours, then F10.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/pty_session.h"

namespace {

// Types both sections, the pumping answers and a new flow into the program running in a
// pseudo-terminal, then compares the resulting screen cell by cell with a table and ends the run.
// The steps share one session and depend on order: each batch of keys builds on the screen the
// previous one left, and the table is compared only once the last result is up.
TEST(Calculation, TwoSectionsWithPumpingPowerAndANewFlowAtATerminal) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    s.send(std::string(kWorkedFirstSection) + "y\r");
    // The second section starts on a cleared screen under a redrawn header.
    ASSERT_TRUE(waitForPipeIdPrompt(s));
    EXPECT_EQ(s.rowText(5), "");
    // The prompt ends in a space, but rowText drops trailing blanks, so the expected text has
    // none.
    EXPECT_EQ(s.rowText(4), "Pipe ID (inches)?");
    s.send(std::string(kWorkedSecondSection) + std::string(kWorkedPumping) + std::string(kWorkedNewFlow));
    // Waiting at the next "New gpm" entry: its prompt asked again, the cursor after it.
    ASSERT_TRUE(s.waitUntil([&] {
        // Text and cursor are both required: the result in row 23 alone would not show that the
        // program is back at the entry in row 22. The prompt fills columns 1 to 15, so the cursor
        // waits in column 16.
        return s.textAt(23, 40, 28) == "System delta (psi)= 39.70868" && s.cursorVisible() && s.cursorRow() == 22 &&
               s.cursorCol() == 16;
    })) << s.screenDump();
    EXPECT_EQ(s.rowText(22).substr(0, 15), "New gpm (y,n)? ");

    struct Line {
        // Both count from 1. Answers start in column 1 and results in column 40, so one screen row
        // can have two entries.
        int row, col;
        const char* text;
        // The figures hang together: the section head loss 36.7851 is piping 1.785103 plus
        // equipment 10 plus elevation 25.
        int colour;
    } lines[] = {
        {1, 1, "-------------------- Piping Head Loss and Pumping Power -------------------", 11},
        {2, 1, "F10 ^ to exit", 12},
        {2, 65, "rev 7-09-02", 12},
        {3, 1, "----------- Input Data ------------   --------------- Output --------------", 11},
        {4, 1, "Pipe ID (inches)? 4.026", 7},
        {5, 1, "Total pipe length= 250", 7},
        {6, 1, "Total K/ff= 68", 7},
        {7, 1, "Total specific K = .5", 7},
        {8, 1, "Same gpm in pipe (y,n)? y", 7},
        {9, 1, "Equipment head (feet)? 10", 7},
        {10, 1, "Elevation change (feet)? 25", 7},
        {11, 1, "Same type of pipe (y,n)? y", 7},
        {12, 1, "Same temperature (y,n)? y", 7},
        {4, 40, "Reynolds Number= 69297.89", 7},
        {5, 40, "Fully turbulent ff= 1.66144713486623E-2", 7},
        {6, 40, "Turbulent flow", 7},
        {7, 40, "Pipe friction factor= .0221131", 7},
        {8, 40, "K piping= 16.47772", 7},
        {9, 40, "Section K= 18.1075", 7},
        {10, 40, "Velocity (ft/sec)= 2.51717", 7},
        {11, 40, "Piping head loss (ft)= 1.785103", 7},
        {12, 40, "Section Head Loss (ft)=  36.7851", 7},
        {13, 40, "Velocity head (ft)=-1.317643", 7},
        {14, 40, "Total head loss (ft)= 54.60888", 7},
        {15, 40, "System delta (psi)= 23.66783", 7},
        {17, 1, "More pipe (y/n) ? n", 7},
        {18, 1, "---------------------------------------------------------------------------", 11},
        {19, 1, "Pump efficiency %=? 0.8", 7},
        {20, 1, "Electric motor efficiency %=? 0.9", 7},
        // One pump drives the whole series: the run's head with the velocity head.
        {19, 40, "Horsepower= 1.870183", 7},
        {20, 40, "Kw load= 1.395156", 7},
        {21, 1, "---------------------------------------------------------------------------", 11},
        {22, 40, "Approx head loss= 91.61998", 7},
        {23, 1, "gpm? 150", 7},
        {23, 40, "System delta (psi)= 39.70868", 7},
    };
    for (const Line& l : lines) {
        const std::string text = l.text;
        // Only as many cells as the expected text has are compared, so leftovers to its right
        // would go unnoticed.
        EXPECT_EQ(s.textAt(l.row, l.col, static_cast<int>(text.size())), text) << "row " << l.row << "\n"
                                                                               << s.screenDump();
        // The colour is checked at the first cell of each text only.
        EXPECT_EQ(s.colourAt(l.row, l.col), l.colour) << text;
    }

    // F10 alone does not finish the run here; the Enter after it does.
    s.send(xterm::kF10);
    s.send("\r");
    const RunEnd end = s.waitForEnd();
    EXPECT_EQ(end.status, 0);
    // The cursor is left at the start of the bottom row, below the results.
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.cursorCol(), 1);
    EXPECT_EQ(s.textAt(19, 40, 20), "Horsepower= 1.870183") << "the screen stays as it was";
}

}  // namespace
