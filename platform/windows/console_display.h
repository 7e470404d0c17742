// Displays of the Windows console.
//
// CellDisplay is for a console without virtual-terminal processing: at each
// flush (before the program waits or ends) it writes the cells that
// differ from what it last wrote, a run per row, with WriteConsoleOutputW, in the
// console's own attributes (the text palette's 16 colours are its 16
// colours, foreground in the low four bits, background in the next three;
// blink cannot be shown), each character as its code page 437 glyph in
// UTF-16. The 80x25 grid sits at the top left of the visible window; a
// clear or a repaint blanks the whole window first.
//
// WindowWatch wraps either display (this one, or the terminal renderer on
// a console with virtual-terminal processing): the classic console reports
// only changes of the buffer size, so every flush (every wait) first
// compares the visible window with the one seen last and repaints when it
// has changed.
#pragma once

#include <windows.h>

#include <cstdint>

#include "console/display.h"
#include "console/screen.h"
#include "platform/windows/console_state.h"

// The console attribute of a cell (pure).
WORD consoleAttribute(const CellAttribute& attr);
// The UTF-16 unit a cell's character shows as (pure).
wchar_t consoleGlyph(std::uint8_t code);

class CellDisplay : public Display {
public:
    // `shown` is what the console is taken to show at start.
    CellDisplay(HANDLE output, const Screen& shown, bool colour);

    void present(const Screen&) override {}  // all is done at the flush
    void repaint(const Screen&) override { repaintWanted_ = true; }
    void flush(const Screen& screen) override;

private:
    void erase();
    void drawRow(const Screen& screen, int row);
    void placeCursor(const Screen& screen);

    HANDLE out_;
    bool colour_;
    WORD plainAttribute_;  // the console's own, used for every cell under NO_COLOR
    ScreenCell shown_[kScreenRows][kScreenCols];
    std::uint32_t seenClears_;
    ConsoleWindow window_;
    int cursorShown_ = -1;  // -1 not known, 0 hidden, 1 shown
    DWORD cursorSize_ = 25;
    bool repaintWanted_ = false;
};

class WindowWatch : public Display {
public:
    WindowWatch(HANDLE output, Display& inner);

    void present(const Screen& screen) override { inner_.present(screen); }
    void repaint(const Screen& screen) override;
    void flush(const Screen& screen) override;

private:
    HANDLE out_;
    Display& inner_;
    ConsoleWindow seen_;
};
