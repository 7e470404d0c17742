// The terminal display: shows the screen model on a terminal with ECMA-48 /
// xterm control sequences, one write() at each flush (before the program
// waits for a key or ends) holding only the cells that changed since
// the last. Frames the program passes through while keys are already
// waiting (typed ahead, pasted) are never sent: nobody could look at them.
//
// Every sequence this file sends (CSI is ESC [):
//
//   CSI r ; c H     cursor to row r, column c, where the cursor's place is not
//                   known or no shorter move below gets there
//   CSI n A, B      cursor n rows up, down in its column (n left out when 1)
//   CSI n C, D      cursor n columns right, left on its row (n left out when 1)
//   BS              cursor one column left (the step back of a Backspace)
//   CR              cursor to column 1 of its row
//   CR LF           cursor to column 1 of the next row (never on the last row
//                   of the terminal, so it never scrolls)
//   CSI 0 m         attributes off; begins the pen whenever its state is unknown
//   CSI 30..37 m    foreground colours 0..7, CSI 90..97 m the bright ones 8..15
//                   (text colour numbers mapped to ANSI order: blue is 34, red 31)
//   CSI 40..47 m    background (this program only ever asks for 40, black)
//   CSI 5 m, 25 m   blink on, off
//   CSI ? 25 l, h   cursor hidden, shown
//   CSI H CSI 2 J   cursor home, erase the whole display in the current (black)
//                   background: the clear of the screen, and the start of a repaint;
//                   where TERM says the terminal erases in its default background
//                   instead (screen, screen-*, screen.*), followed by blanks in black over
//                   the top left of the terminal, at most 160x50 (the grid and as much
//                   again each way), row by row, joined by CR LF (with colour only:
//                   under NO_COLOR nothing is painted)
//
// and, from restoreTerminal() at the end, its reset bytes and the cursor's
// last move (raw_mode.h). No alternate screen, no scrolling region, no
// query: the last screen stays in the terminal when the program ends.
//
// The renderer keeps a shadow of what the terminal shows and the state of the
// terminal's cursor and pen. At start the terminal is taken as it is found:
// the shadow is the model as it stands, so nothing is drawn until the model
// changes. A present is only noted; the flush composes the frame: the rows
// the lone present since the last frame was told changed, or, when frames
// were skipped, every row of the shadow compared with the model. Characters
// are written where the terminal cursor already stands whenever it can (a
// typed key is one byte), and a short gap of unchanged cells is written
// again when that is shorter than a placement; a cell is never sent as a raw
// control or 8-bit byte (cellGlyph). NO_COLOR leaves the colour codes out
// (the model keeps its colours). The grid sits at the top left of a larger
// terminal; of a terminal that has become smaller, only the cells that fit
// are drawn, and a resize repaints everything.
//
// Output the terminal does not take never blocks the program. The renderer
// writes through a descriptor of the terminal opened for the purpose without
// blocking (the inherited one's flags are the shell's too, and are left
// alone; where no such descriptor can be had, it writes only when poll says
// the terminal takes output). What the terminal has not taken is kept and
// sent first when it takes output again, then the screen as it stands; the
// host's wait polls the descriptor for that while output is held. The last frame at the end gets
// about 100 ms on a terminal that does not read, then is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/display.h"
#include "console/screen.h"

struct RendererOptions {
    bool colour = true;        // false under NO_COLOR
    bool utf8 = true;          // the locale's codeset is UTF-8
    bool paintBlanks = false;  // the terminal erases in its default background
};

// The text a cell's character code shows as: 32..126 themselves, code 0 a
// blank, every other code its code page 437 glyph in UTF-8, or "?" when the
// terminal is not UTF-8.
std::string_view cellGlyph(std::uint8_t code, bool utf8);

// Whether the locale's character set is UTF-8 (after setlocale(LC_CTYPE, "")).
bool localeIsUtf8();
// False when NO_COLOR is set and not empty.
bool colourWanted();
// The options for the terminal the program runs on: colour unless NO_COLOR,
// UTF-8 as the locale says, and the blanks painted where TERM names a
// terminal that erases in its default background instead of the current
// one (no back-colour erase): GNU screen's "screen", "screen-*", "screen.*".
RendererOptions terminalRendererOptions();
// The window size of the terminal on `fd`; false when it cannot be told
// (not a terminal, or a size of 0).
bool terminalSize(int fd, int& rows, int& cols);

class TerminalRenderer : public Display {
public:
    // `shown` is what the terminal is taken to show at start (the model as
    // it stands when the terminal is taken over).
    TerminalRenderer(int fd, const Screen& shown, RendererOptions options);
    TerminalRenderer(const TerminalRenderer&) = delete;
    TerminalRenderer& operator=(const TerminalRenderer&) = delete;

    void present(const Screen& screen) override;
    void repaint(const Screen& screen) override;
    void flush(const Screen& screen) override;
    void finish(const Screen& screen) override;

    // A write failed for good (the terminal is gone): nothing more is
    // written, and the input has been signalled as ended.
    bool broken() const { return broken_; }
    // Output the terminal has not taken yet is held, to be sent once
    // outputFd() takes output again.
    bool outputHeld() const { return !unsent_.empty() && !broken_; }
    int outputFd() const { return outFd_; }

private:
    struct Pen {
        bool known = false;
        CellAttribute attr;
    };

    ScreenCell visual(const ScreenCell& cell) const;
    std::string_view glyph(const ScreenCell& v) const;
    CellAttribute penFor(const ScreenCell& v) const;
    bool penSuits(const ScreenCell& v) const;
    void readWindowSize();
    void bringUpToDate(const Screen& screen, int waitMs);
    void composeFrame(const Screen& screen, bool whole, std::uint32_t rows);
    bool sendUnsent(int waitMs);
    void erase(const Screen& screen);
    void paintBlanks();
    void drawRows(const Screen& screen, std::uint32_t rows);
    void placeCursor(const Screen& screen);
    void moveTo(int row, int col);
    bool bridgeTo(const Screen& screen, int row, int col);
    void setPen(CellAttribute want);

    static constexpr int kLastFrameWaitMs = 100;
    static constexpr int kPaintRows = 2 * kScreenRows, kPaintCols = 2 * kScreenCols;

    struct OwnFd {
        int fd;
        ~OwnFd();
    };

    int fd_;       // the terminal as inherited: its size is read here
    OwnFd ownFd_;  // the same terminal opened non-blocking, -1 when none
    int outFd_;    // written to: ownFd_, or fd_ when there is none
    RendererOptions options_;
    int termRows_ = kScreenRows;
    int termCols_ = kScreenCols;
    ScreenCell shown_[kScreenRows][kScreenCols];
    std::uint32_t seenClears_;
    Pen pen_;
    int curRow_ = 0;  // the terminal cursor; 0 when not known
    int curCol_ = 0;
    int cursorShown_ = -1;  // -1 not known, 0 hidden, 1 shown
    bool drawn_ = false;    // anything drawn since the terminal was taken over
    int placements_ = 0;    // cursor placements in the buffer being composed
    int presentsSinceFrame_ = 0;
    std::uint32_t hintRows_ = 0;  // the dirty rows of the first of those presents
    bool repaintWanted_ = false;
    std::string out_;     // the frame being composed
    std::string unsent_;  // what the terminal has not taken yet
    bool broken_ = false;
};
