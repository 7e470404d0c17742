// Raw mode of the terminal, and the one guard that gives the terminal back.
//
// The modes found at start are saved before anything is changed. Raw mode:
// no echo, no line editing, no signals from keys (Ctrl+C is the character 3,
// Ctrl+\ the byte 28), no flow control (Ctrl+S and Ctrl+Q are keys), CR not
// turned into LF (Enter is 13), 8-bit characters, a read returns as soon as
// one byte is there (VMIN 1, VTIME 0), no output processing (the cursor
// moves the renderer sends, CR and CR LF among them, arrive as sent).
//
// restoreTerminal() is the guard every way out calls: idempotent (a flag
// says whether the terminal is ours to give back) and async-signal-safe
// (an atomic exchange, one write() of precomputed bytes, tcsetattr()), so
// signal handlers call it too.
#pragma once

#include <termios.h>

// The raw modes made from the modes found (pure; for tests too).
termios rawModesFrom(const termios& found);

// Reads and keeps the modes of the terminal on `ttyFd`. False when the fd
// has no terminal modes.
bool saveTerminalModes(int ttyFd);

// Where restoreTerminal() writes its reset bytes (the display's fd).
void setTerminalResetOutput(int outFd);

// Puts the terminal in raw mode (again, after a suspension). False when
// the modes cannot be set. Async-signal-safe.
bool enterRawMode();

// Reset colours and show the cursor (the bytes below, through write()),
// then the saved modes. Does nothing when raw mode is not on.
void restoreTerminal();

// The bytes written at the end: CAN (ends any sequence a signal may have
// cut short), SGR 0, cursor shown. Contents and cursor position are left
// as they are.
inline constexpr char kTerminalResetBytes[] = "\x18\x1b[0m\x1b[?25h";
