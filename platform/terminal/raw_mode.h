// Raw mode of the terminal, and the one guard that gives the terminal back.
//
// The modes found at start are saved before anything is changed. Raw mode:
// no echo, no line editing, no signals from keys (Ctrl+C is the character 3,
// Ctrl+\ the byte 28), no flow control (Ctrl+S and Ctrl+Q are keys), CR not
// turned into LF (Enter is 13), 8-bit characters, a read returns as soon as
// one byte is there (VMIN 1, VTIME 0), no output processing (the cursor
// moves the renderer sends, CR and CR LF among them, arrive as sent).
//
// restoreTerminal() is the guard every way out calls, signal handlers too:
//   - idempotent: a state says whether the terminal is ours to give back;
//   - one at a time: it and enterRawMode() block the signals that end or
//     stop the program while they run, so a handler never cuts into them
//     (the program has one thread);
//   - in an order that no stalled terminal can break: the saved modes first
//     (tcsetattr TCSANOW, which never waits for output), then the reset
//     bytes, through a non-blocking descriptor of the terminal opened for
//     the purpose (the inherited one, whose flags the shell shares, is left
//     blocking), given up on after about 100 ms that the terminal takes none;
//   - async-signal-safe: atomics, sigprocmask, tcsetattr, poll and write,
//     and reads of the screen model (no allocation).
#pragma once

#include <termios.h>

#include <cstddef>

struct Screen;

// The raw modes made from the modes found (pure; for tests too).
termios rawModesFrom(const termios& found);

// Reads and keeps the modes of the terminal on `ttyFd`. False when the fd
// has no terminal modes.
bool saveTerminalModes(int ttyFd);

// Where restoreTerminal() writes its reset bytes: the display's fd, or
// rather a non-blocking descriptor of the same terminal opened now (one
// more descriptor; without it, the display's fd once poll() says it takes
// output).
void setTerminalResetOutput(int outFd);

// The screen the terminal shows, for the position the cursor is left at
// (nullptr: left where it is). Read, never changed, by restoreTerminal().
void setTerminalEndScreen(const Screen* screen);

// Puts the terminal in raw mode (again, after a suspension). False when
// the modes cannot be set. Async-signal-safe.
bool enterRawMode();

// The saved modes, then the reset bytes below and the cursor below the
// screen's text. Does nothing when raw mode is not on.
void restoreTerminal();

// The bytes written at the end: CAN (ends any sequence a signal may have
// cut short), SGR 0, cursor shown.
inline constexpr char kTerminalResetBytes[] = "\x18\x1b[0m\x1b[?25h";

// The cursor's last move, so that what comes after the program (the shell's
// prompt) starts below its text: when the cursor's row or a row below it
// holds text (a character other than a blank), CSI <last text row> H, then
// CR LF, which scrolls the terminal when that row is its last; else nothing.
// Written into `out` (room for 16 bytes); the number of bytes.
std::size_t cursorBelowText(const Screen& screen, char* out);
