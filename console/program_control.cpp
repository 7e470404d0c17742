// Program control: keys for readers, breaks, the reset, the end of the
// program and the run-time error report.
#include <optional>
#include <string>

#include "console/console.h"
#include "console/console_observer.h"
#include "console/display.h"
#include "console/float_fault.h"
#include "console/input_wait.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/supplied_keys.h"
#include "console/traps.h"

std::atomic<Console*> currentConsole{nullptr};

namespace {

[[noreturn]] void endWithStatus(int status) {
    Console& c = console();
    // The cursor comes back as it was when the program started: shown.
    c.screen.cursorVisible = true;
    presentScreen();
    finishDisplay();
    stopIntercepting();
    if (c.observer) c.observer->programEnds(status, c.endOfInput, c.screen);
    throw ProgramEnd{status};
}

// A number of the report: its sign position, then its digits.
std::string signedNumber(int n) { return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n); }

bool keyWaiting() { return console().oneKey || keystrokeSupplied() || keystrokeQueued(); }

// The keystroke in the one-key buffer, which is emptied.
Keystroke takeOneKey() {
    std::optional<Keystroke>& oneKey = console().oneKey;
    const Keystroke key = *oneKey;
    oneKey.reset();
    return key;
}

// The next key for a reader: supplied keys before the typed ones.
bool takeNextKeystroke(Keystroke& key) { return takeSuppliedKeystroke(key) || takeQueuedKeystroke(key); }

}  // namespace

void markStep(int position) { console().stepPosition = position; }

void honourBreakRequest() {
    if (!takeBreakRequest()) return;
    discardQueuedKeystrokes();
    discardSuppliedKeystrokes();
    console().oneKey.reset();
    console().breakHonoured = true;
    endProgram();
}

void endProgram() { endWithStatus(0); }

void runError(int number) {
    clearFloatFault();
    Screen& screen = theScreen();
    screen.cursorVisible = true;
    screen.currentAttribute = CellAttribute{};
    screenLineEnd();
    std::string report = "Error" + signedNumber(number);
    if (const int position = console().stepPosition; position != 0) report += " at pgm-ctr:" + signedNumber(position);
    screenWriteRun(report);
    // The error number is the exit status, so a failed run never reports success.
    endWithStatus(number);
}

void checkFloatError() {
    if (const int fault = pendingFloatFault(); fault != kNoFault) runError(fault);
}

void clearAndRestart() {
    honourBreakRequest();
    clearTraps();
    console().oneKey.reset();
    if (auto reset = console().resetRunState) reset();
    clearFloatFault();
}

void initConsole() {
    Console& c = console();
    c.screen.currentAttribute = CellAttribute{};
    c.screen.cursorVisible = false;
    c.screen.wrapPending = false;
    presentScreen();
    c.stepPosition = 0;
    clearAndRestart();
    if (c.observer) c.observer->consoleStarted();
}

bool keyAvailable() {
    if (console().oneKey) return true;
    Keystroke key;
    if (!takeNextKeystroke(key)) return false;
    console().oneKey = key;
    return true;
}

std::string readKey() {
    if (!keyAvailable()) return std::string();
    honourBreakRequest();
    const Keystroke key = takeOneKey();
    if (key.ch != 0) return std::string(1, static_cast<char>(key.ch));
    return std::string{'\0', static_cast<char>(key.scan)};
}

Keystroke waitForKeystroke() {
    for (;;) {
        lookForTypedKeysDuringReplay();
        honourBreakRequest();
        if (console().oneKey) return takeOneKey();
        Keystroke key;
        if (takeNextKeystroke(key)) return key;
        if (!waitForKeyboard([] { return breakRequested() || keyWaiting(); })) endProgram();
    }
}

void waitForKeyOrEvent() {
    if (!waitForKeyboard([] { return keyWaiting() || trapReadyToRun(); })) endProgram();
}
