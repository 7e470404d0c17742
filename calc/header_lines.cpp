/*
 * Draws the shared heading lines, leaving colour 12 set after the titles but 7 after the
 * separator.
 */
#include "calc/header_lines.h"

#include "calc/dialogue.h"
#include "calc/run_state.h"

void drawTitleLines(StepPositions positions) {
    step(positions, 0);
    colour(11);
    text(kTitleLine);
    lineEnd();
    step(positions, 1);
    colour(12);
    moveTo(2, 1);
    text(kAuthorLine);
    // Read from the run state, not kRevisionText; 11 characters end the row at column 75 (64 +
    // 11).
    text(runState().revisionText);
    lineEnd();
}

void drawSeparator(int row) {
    colour(11);
    show(row, 1, kSeparatorLine);
    colour(7);
}
