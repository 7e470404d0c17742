// The console services the calculator stands on: the text screen, the number
// texts, line entry, and traps with program control. The calculator talks to
// the user only through these operations.
#pragma once

#include <string>
#include <string_view>

#include "console/console_state.h"
#include "console/ext.h"
#include "console/keystroke.h"

// --- text screen ---
void clearScreen();
void locate(int row, int column);  // run-time error 5 outside 1..25 / 1..80
void setForeground(int colour);    // 0..15, 16..31 with blink; error 5 otherwise
void printText(std::string_view text);
// Numbers arrive at the precision they were computed in: a stored single
// widens exactly, a sum formed at extended precision is shown as it stands.
void printNumber(numeric::Ext value);        // 7 significant digits
void printNumberDouble(numeric::Ext value);  // 15 significant digits
void printBlanks(int count);                 // count modulo 80 blanks, no fit rule
void endLine();

// --- number texts ---
std::string formatSingle(numeric::Ext value);
std::string formatDouble(numeric::Ext value);

// --- line entry ---
float inputNumber(std::string_view prompt);
std::string inputText(std::string_view prompt);
bool textEquals(std::string_view a, std::string_view b);
// Whether an entry waits for its answer with nothing typed in it yet.
bool entryIsEmpty();

// --- traps and program control (on the current console, console_state.h) ---
void trapFunctionKey(int keyNumber, TrapHandler handler);
void enableFunctionKey(int keyNumber);
// Called before every step of the calculator: when nothing is pending it is
// one test of the current console's eventPending, inlined at every call site.
void runPendingTrap();
inline void pollEvents() {
    if (console().eventPending) runPendingTrap();
}
bool keyAvailable();
std::string readKey();
void checkFloatError();
[[noreturn]] void runError(int number);
void clearAndRestart();
[[noreturn]] void endProgram();
void initConsole();

// Thrown by endProgram once the display has had its last flush and the
// observer has been told; caught by the runner (app/program_run.cpp), or by
// a test, which gives the screen back; `status` becomes the exit status.
// Nothing else catches it.
struct ProgramEnd {
    int status;
};

// The position of the calculator's current step, reported by the run-time
// error report after " at pgm-ctr:" (0 = no position).
void markStep(int position);

// --- inside the console ---
// Honours a pending Ctrl+Break: discards waiting keys and ends the program.
void honourBreakRequest();
// Waits for the next keystroke for a reader (the line editor): honours a
// break first, takes the one-key buffer before the queue, and ends the
// program when the input has ended.
Keystroke waitForKeystroke();
// Blocks until a key is waiting, a trap event is pending, or the input ends
// (for key-wait loops built on pollEvents and keyAvailable, so they sleep).
void waitForKeyOrEvent();
