// The screen operations of the console: argument checks, breaks, the number
// refusals, then the model, then one present.
#include "console/console.h"
#include "console/display.h"
#include "console/float_fault.h"
#include "console/screen.h"

namespace {

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

// A number is refused before anything is written: a pending arithmetic
// fault is reported instead, and an infinite or NaN value is an overflow.
void checkPrintable(numeric::Ext value) {
    checkFloatError();
    if (!isfinite(value)) runError(kFaultOverflow);
}

void printItem(const std::string& text) {
    screenPutItem(text);
    presentScreen();
}

}  // namespace

void clearScreen() {
    screenClear();
    presentScreen();
}

void locate(int row, int column) {
    if (!inRange(row, 1, kScreenRows) || !inRange(column, 1, kScreenCols)) runError(kFaultInvalid);
    theScreen().row = row;
    theScreen().col = column;
    theScreen().wrapPending = false;
    presentScreen();
}

void setForeground(int colour) {
    if (!inRange(colour, 0, 31)) runError(kFaultInvalid);
    theScreen().currentAttribute.fg = static_cast<std::uint8_t>(colour & 15);
    theScreen().currentAttribute.blink = colour >= 16;
}

void printText(std::string_view text) {
    honourBreakRequest();
    screenPutItem(text);
    presentScreen();
}

void printNumber(numeric::Ext value) {
    honourBreakRequest();
    checkPrintable(value);
    printItem(formatSingle(value));
}

void printNumberDouble(numeric::Ext value) {
    honourBreakRequest();
    checkPrintable(value);
    printItem(formatDouble(value));
}

void printBlanks(int count) {
    const int k = ((count % kScreenCols) + kScreenCols) % kScreenCols;
    screenWriteRun(std::string(static_cast<std::size_t>(k), ' '));
    presentScreen();
}

void endLine() {
    screenLineEnd();
    presentScreen();
}
