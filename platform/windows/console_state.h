// The Windows console as the program found it, and the one guard that gives
// it back.
//
// Saved at start, before anything is changed: the input and output modes,
// the cursor's size and visibility, the text attributes and the output code
// page. The program's
// input mode has no processed input (Ctrl+C is the key 3; Ctrl+Break still
// comes as a control event), no line input, no echo, no mouse or quick-edit
// selection, and window (resize) events on.
//
// restoreConsole() is what every way out calls (the end, the control handler
// on a closed console, the unhandled-exception filter): idempotent (an
// atomic flag says whether the console is ours to give back) and safe from
// any thread.
#pragma once

#include <windows.h>

#include <cstdint>

struct ConsoleHandles {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;  // the console screen buffer drawn on
};

// The input mode the program runs with, made from the one found (pure).
DWORD programInputMode(DWORD found);

// Reads and keeps the modes, cursor and code page of the console. False
// when any of them cannot be read.
bool saveConsoleState(const ConsoleHandles& handles);

// Sets the program's input mode. False when it cannot be set.
bool enterProgramInputMode();

// Tries virtual-terminal processing on the output (with the delayed wrap at
// the end of a line) and the UTF-8 output code page; true when the console
// takes both. Otherwise nothing is changed and the display writes cells.
bool enterVirtualTerminalOutput();

// The screen the console shows, for the position the cursor is left at
// (nullptr: left where it is). Read, never changed, by restoreConsole().
struct Screen;
void setConsoleEndScreen(const Screen* screen);

// Back to the state saved: modes, cursor, code page; then, so that what
// comes after the program (the shell's prompt) starts below its text, when
// the cursor's row or a row below it holds text (a character other than a
// blank), the cursor to column 1 of the last such row and a line end, which
// scrolls the window when that row is its last. Does nothing once done or
// when nothing was saved.
void restoreConsole();

// The visible window of the screen buffer: its size and top-left cell.
struct ConsoleWindow {
    int rows = 0, cols = 0;
    int top = 0, left = 0;
    bool operator==(const ConsoleWindow&) const = default;
};
bool consoleWindow(HANDLE output, ConsoleWindow& window);
