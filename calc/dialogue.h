// Small pieces the calculator's dialogue is built from: the step marker and
// the ways a row of the calculator screen is written.
#pragma once

#include <string_view>

#include "console/console.h"

// Every step of the dialogue (a colour change, cursor placement, wipe,
// printed line, entry, assignment or test) starts with step(position), or,
// for the console operations that make up one line, with a poll: the
// position is what the run-time error report shows after " at pgm-ctr:" when
// the step fails, and the poll lets a pressed F10 end the program before the
// step runs. Positions are stable numbers, one per step, grouped by the
// operation the step belongs to:
//
//   100s  run flow: restart point, header, "More pipe", efficiencies and
//         the new-flow loop (run_flow.cpp)
//   200s  section entry (section_entry.cpp)
//   300s  fluid properties (fluid_properties.cpp)
//   400s  section hydraulics (hydraulics.cpp)
//   500s  system totals, pumping power, flow re-estimate (system_totals.cpp)
//   600s  opening help screen (help_screen.cpp)
//
// A step that computes with floating point (a stored computed value or a
// comparison) is followed by checkFloatError() before anything of the next
// step is shown.
inline void step(int position) {
    markStep(position);
    pollEvents();
}

// Blanks the first `count` columns of a row and leaves the cursor after them
// (a wipe is how a row is cleared before it is asked or written again).
inline void wipeRow(int row, int count) {
    locate(row, 1);
    pollEvents();
    printBlanks(count);
}

// A result line: the label, the number straight after it (its first
// character is the sign position), the line end.
inline void showLine(int row, int column, std::string_view label, long double value) {
    locate(row, column);
    pollEvents();
    printText(label);
    pollEvents();
    printNumber(value);
    pollEvents();
    endLine();
}

// A line of text alone.
inline void showText(int row, int column, std::string_view text) {
    locate(row, column);
    pollEvents();
    printText(text);
    pollEvents();
    endLine();
}

// A result line written where the cursor stands.
inline void showLineHere(std::string_view label, long double value) {
    printText(label);
    pollEvents();
    printNumber(value);
    pollEvents();
    endLine();
}

inline float askNumber(int row, int column, std::string_view prompt) {
    locate(row, column);
    pollEvents();
    return inputNumber(prompt);
}

inline std::string askText(int row, int column, std::string_view prompt) {
    locate(row, column);
    pollEvents();
    return inputText(prompt);
}

// Rows 1 and 2 of both screens, from the cursor at row 1, column 1: the
// title in 11, then the author line and the revision text in 12. Two steps,
// `position` and the next.
void drawTitleLines(int position);
