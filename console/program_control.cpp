// Program control: keys for readers, breaks, the reset, the end of the
// program and the run-time error report.
#include <string>

#include "console/console.h"
#include "console/display.h"
#include "console/float_fault.h"
#include "console/input_wait.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/supplied_keys.h"
#include "console/traps.h"

namespace {

int stepPosition = 0;
void (*runStateReset)() = nullptr;

[[noreturn]] void endWithStatus(int status) {
    // The cursor comes back as it was when the program started: shown.
    theScreen.cursorVisible = true;
    presentScreen();
    finishDisplay();
    stopIntercepting();
    throw ProgramEnd{status};
}

// A number of the report: its sign position, then its digits.
std::string signedNumber(int n) { return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n); }

void resetControlState() {
    resetTraps();
    emptyOneKeyBuffer();
    if (runStateReset) runStateReset();
    clearFloatFault();
}

bool keyWaiting() { return oneKeyBufferFull() || keystrokeSupplied() || keystrokeQueued(); }

// The next key for a reader: supplied keys before the typed ones.
bool takeNextKeystroke(Keystroke& key) { return takeSuppliedKeystroke(key) || takeQueuedKeystroke(key); }

}  // namespace

void trapFunctionKey(int keyNumber, TrapHandler handler) {
    if (!setTrapHandler(keyNumber, handler)) runError(kFaultInvalid);
}

void enableFunctionKey(int keyNumber) {
    if (!armTrap(keyNumber)) runError(kFaultInvalid);
}

void markStep(int position) { stepPosition = position; }
void setRunStateReset(void (*reset)()) { runStateReset = reset; }

void honourBreakRequest() {
    if (!takeBreakRequest()) return;
    discardQueuedKeystrokes();
    discardSuppliedKeystrokes();
    emptyOneKeyBuffer();
    endProgram();
}

void endProgram() { endWithStatus(0); }

void runError(int number) {
    clearFloatFault();
    theScreen.cursorVisible = true;
    theScreen.currentAttribute = CellAttribute{};
    screenLineEnd();
    std::string report = "Error" + signedNumber(number);
    if (stepPosition != 0) report += " at pgm-ctr:" + signedNumber(stepPosition);
    screenWriteRun(report);
    // The error number is the exit status, so a failed run never reports success.
    endWithStatus(number);
}

void checkFloatError() {
    if (const int fault = pendingFloatFault(); fault != kNoFault) runError(fault);
}

void clearAndRestart() {
    honourBreakRequest();
    resetControlState();
}

void initConsole() {
    theScreen.currentAttribute = CellAttribute{};
    theScreen.cursorVisible = false;
    theScreen.wrapPending = false;
    presentScreen();
    stepPosition = 0;
    clearAndRestart();
}

bool keyAvailable() {
    if (oneKeyBufferFull()) return true;
    Keystroke key;
    if (!takeNextKeystroke(key)) return false;
    fillOneKeyBuffer(key);
    return true;
}

std::string readKey() {
    if (!keyAvailable()) return std::string();
    honourBreakRequest();
    const Keystroke key = takeOneKeyBuffer();
    if (key.ch != 0) return std::string(1, static_cast<char>(key.ch));
    return std::string{'\0', static_cast<char>(key.scan)};
}

Keystroke waitForKeystroke() {
    for (;;) {
        lookForTypedKeysDuringReplay();
        honourBreakRequest();
        if (oneKeyBufferFull()) return takeOneKeyBuffer();
        Keystroke key;
        if (takeNextKeystroke(key)) return key;
        if (!waitForKeyboard([] { return breakRequested() || keyWaiting(); })) endProgram();
    }
}

void waitForKeyOrEvent() {
    if (!waitForKeyboard([] { return keyWaiting() || trapReadyToRun(); })) endProgram();
}
