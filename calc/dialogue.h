// Small pieces the calculator's dialogue is built from: the step marker, the
// store of a computed value, and the verbs that write the rows of the
// calculator screen.
#pragma once

#include <string>
#include <string_view>

#include "calc/numeric.h"
#include "calc/step_positions.h"
#include "console/console.h"

// Every step of the dialogue (a colour change, cursor placement, wipe,
// printed line, entry, assignment or test) starts with step(position): the
// position is what the run-time error report shows after " at pgm-ctr:" when
// the step fails, and the poll lets a pressed F10 end the program before the
// step runs. Positions are named, one per step, in calc/step_positions.h; a
// function that numbers its own steps takes a block and steps to
// block.at(i).
inline void step(int position) = delete;  // a position is one of calc/step_positions.h
inline void step(StepPositions position, int i = 0) {
    markStep(position.at(i));
    pollEvents();
}

// A step that computes with floating point ends with checkFloatError(), so a
// fault is reported before anything of the next step is shown.
//
//   assign(field, value)  stores a computed value in single precision, then
//                         checks (a value too large for a float is fault 6)
//   checked(value)        a comparison's result, or a value shown without
//                         being stored, after the check
inline void assign(float& field, numeric::Ext value) {
    field = numeric::store(value);
    checkFloatError();
}

template <class T>
T checked(T value) {
    checkFloatError();
    return value;
}

// A field set to a constant, one of several in a step: the poll comes first.
inline void set(float& field, float value) {
    pollEvents();
    field = value;
}

// The verbs below write one row of the screen map each. They poll before
// every console operation, so a pressed F10 ends the program before the
// next operation of a line as well as before the next step.

inline void colour(int foreground) {
    pollEvents();
    setForeground(foreground);
}

inline void moveTo(int row, int column) {
    pollEvents();
    locate(row, column);
}

inline void text(std::string_view t) {
    pollEvents();
    printText(t);
}

// How many significant digits a number is shown with: 7, or 15 for the
// one value shown in double precision.
enum class Digits { kSingle, kDouble };

inline void number(numeric::Ext value, Digits digits = Digits::kSingle) {
    pollEvents();
    if (digits == Digits::kDouble)
        printNumberDouble(value);
    else
        printNumber(value);
}

inline void lineEnd() {
    pollEvents();
    endLine();
}

inline void blanks(int count) {
    pollEvents();
    printBlanks(count);
}

// The two halves of a row: entries and their sums in columns 1 to 39,
// results from column 40 to the end of the row.
inline constexpr int kInputHalf = 39;
inline constexpr int kResultColumn = 40;
inline constexpr int kRowLength = 80;

// Blanks the first `count` columns of a row and leaves the cursor after them
// (a wipe is how a row is cleared before it is asked or written again).
inline void wipe(int row, int count) {
    moveTo(row, 1);
    blanks(count);
}

// Blanks the input half of a row, so what is written there next keeps no
// tail of an older, longer text.
inline void wipeInput(int row) { wipe(row, kInputHalf); }

// Blanks the whole row in two runs (a run of 80 would be none: the count is
// taken modulo the row length), then puts the cursor back at column 1.
inline void wipeWholeRow(int row) {
    wipe(row, kRowLength / 2);
    blanks(kRowLength / 2);
    moveTo(row, 1);
}

// A line of text alone.
inline void show(int row, int column, std::string_view t) {
    moveTo(row, column);
    text(t);
    lineEnd();
}

// A result line where the cursor stands: the label, the number straight
// after it (its first character is the sign position), the line end.
inline void showHere(std::string_view label, numeric::Ext value, Digits digits = Digits::kSingle) {
    text(label);
    number(value, digits);
    lineEnd();
}

// The same at (row, column).
inline void show(int row, int column, std::string_view label, numeric::Ext value, Digits digits = Digits::kSingle) {
    moveTo(row, column);
    showHere(label, value, digits);
}

// Result lines at column 40. Each first blanks columns 40 to 80 of its row,
// so a shorter value written over a longer one keeps none of its tail.
inline void wipeResult(int row) {
    moveTo(row, kResultColumn);
    blanks(kRowLength - kResultColumn + 1);
}

inline void showResult(int row, std::string_view t) {
    wipeResult(row);
    show(row, kResultColumn, t);
}

inline void showResult(int row, std::string_view label, numeric::Ext value, Digits digits = Digits::kSingle) {
    wipeResult(row);
    show(row, kResultColumn, label, value, digits);
}

// A number alone at (row, column), then the line end.
inline void showNumber(int row, int column, numeric::Ext value) {
    moveTo(row, column);
    number(value);
    lineEnd();
}

// An entry: the prompt at (row, column), or where the cursor stands, and the
// answer into its field. A number is stored in single precision and checked.
inline void askHere(std::string_view prompt, float& field) {
    pollEvents();
    assign(field, inputNumber(prompt));
}

inline void askHere(std::string_view prompt, std::string& field) {
    pollEvents();
    field = inputText(prompt);
}

inline void ask(int row, int column, std::string_view prompt, float& field) {
    moveTo(row, column);
    askHere(prompt, field);
}

inline void ask(int row, int column, std::string_view prompt, std::string& field) {
    moveTo(row, column);
    askHere(prompt, field);
}
