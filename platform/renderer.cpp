#include "platform/renderer.h"

#ifndef _WIN32  // there the locale and window size come from platform/windows
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "console/input_wait.h"
#include "platform/cp437.h"
#include "platform/cursor_move.h"
#include "platform/write_all.h"

// ------------------------------------------------------------ glyphs, locale

std::string_view cellGlyph(std::uint8_t code, bool utf8) {
    static constexpr std::string_view kQuestion = "?";
    if (code == 0) return " ";
    if (code >= 32 && code <= 126) return cp437Glyph(code);
    return utf8 ? std::string_view(cp437Glyph(code)) : kQuestion;
}

#ifndef _WIN32
bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}
#endif

namespace {

// GNU screen and its variants (screen-256color, screen.xterm-256color, ...)
// erase in their default background.
bool eraseIgnoresBackground(const char* term) {
    if (term == nullptr) return false;
    const std::string_view t = term;
    return t == "screen" || t.starts_with("screen-") || t.starts_with("screen.");
}

}  // namespace

RendererOptions terminalRendererOptions() {
    RendererOptions options;
    options.colour = colourWanted();
    options.utf8 = localeIsUtf8();
    options.paintBlanks = eraseIgnoresBackground(std::getenv("TERM"));
    return options;
}

bool colourWanted() {
    const char* noColour = std::getenv("NO_COLOR");
    return noColour == nullptr || noColour[0] == '\0';
}

#ifndef _WIN32
bool terminalSize(int fd, int& rows, int& cols) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    rows = ws.ws_row;
    cols = ws.ws_col;
    return true;
}
#endif

namespace {

// Text colour numbers 0..7 in ANSI order (the text palette has blue at 1,
// ANSI has red there).
constexpr std::array<int, 8> kAnsiOfColour = {0, 4, 2, 6, 1, 5, 3, 7};

int foregroundCode(int colour) { return (colour < 8 ? 30 : 90) + kAnsiOfColour[colour & 7]; }
int backgroundCode(int colour) { return 40 + kAnsiOfColour[colour & 7]; }

void appendNumber(std::string& out, int n) {
    char digits[12];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out += digits[--len];
}

void appendParam(std::string& params, int n) {
    if (!params.empty()) params += ';';
    appendNumber(params, n);
}

constexpr std::uint32_t kAllRows = (1u << kScreenRows) - 1;

}  // namespace

// ------------------------------------------------------------------ renderer

namespace {

// A descriptor of the same terminal (or file) opened for writing without
// blocking; -1 when none can be had.
int openOwnOutput(int fd) {
#ifdef _WIN32
    // The Windows console takes whatever is written; nothing to reopen.
    (void)fd;
    return -1;
#else
    return reopenNonBlocking(fd);
#endif
}

}  // namespace

TerminalRenderer::TerminalRenderer(int fd, const Screen& shown, RendererOptions options)
    : fd_(fd),
      ownFd_{openOwnOutput(fd)},
      outFd_(ownFd_.fd >= 0 ? ownFd_.fd : fd),
      options_(options),
      seenClears_(shown.clearCount) {
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) shown_[r][c] = visual(shown.cells[r][c]);
    readWindowSize();
}

TerminalRenderer::OwnFd::~OwnFd() {
#ifndef _WIN32
    if (fd >= 0) ::close(fd);
#endif
}

// What a cell looks like on this terminal, decided here and nowhere else:
// its character (code 0 is a blank), its colours (none under NO_COLOR) and
// blink. A blank shows only its background, so its foreground and blink are
// left at rest; cells that look the same compare equal, and nothing is sent
// for a change that cannot be seen (a blank's colour).
ScreenCell TerminalRenderer::visual(const ScreenCell& cell) const {
    ScreenCell v = cell;
    if (v.ch == 0) v.ch = ' ';
    if (!options_.colour) {
        v.attr.fg = 7;
        v.attr.bg = 0;
    }
    if (v.ch == ' ') {
        v.attr.fg = 7;
        v.attr.blink = false;
    }
    return v;
}

std::string_view TerminalRenderer::glyph(const ScreenCell& v) const { return cellGlyph(v.ch, options_.utf8); }

// The pen a cell is drawn with: its own attributes, or for a blank the pen
// as it is (the whole default pen when unknown) in the blank's background.
CellAttribute TerminalRenderer::penFor(const ScreenCell& v) const {
    if (v.ch != ' ') return v.attr;
    CellAttribute want = pen_.known ? pen_.attr : CellAttribute{};
    want.bg = v.attr.bg;
    return want;
}

// Whether a cell drawn with the pen as it is looks as the cell should.
bool TerminalRenderer::penSuits(const ScreenCell& v) const { return pen_.known && penFor(v) == pen_.attr; }

void TerminalRenderer::readWindowSize() {
    if (!terminalSize(fd_, termRows_, termCols_)) {
        termRows_ = kScreenRows;
        termCols_ = kScreenCols;
    }
}

// A present is only noted: the frame goes out at the next flush. The rows
// of a lone present are the rows to look at; after several, frames were
// skipped, and the whole shadow is compared with the model.
void TerminalRenderer::present(const Screen& screen) {
    if (++presentsSinceFrame_ == 1) hintRows_ = screen.dirtyRows;
}

void TerminalRenderer::repaint(const Screen&) {
    // The terminal may have been resized, reflowed, or written to while the
    // program was stopped: nothing about it is known any more.
    readWindowSize();
    pen_.known = false;
    curRow_ = curCol_ = 0;
    cursorShown_ = -1;
    repaintWanted_ = true;
}

void TerminalRenderer::flush(const Screen& screen) { bringUpToDate(screen, 0); }

// At the end the terminal is given a short time to take the last frame; what
// it has not taken then is dropped, so a terminal that does not read cannot
// hold the end up.
void TerminalRenderer::finish(const Screen& screen) {
    bringUpToDate(screen, kLastFrameWaitMs);
    unsent_.clear();
}

// What the terminal has not taken of the last frame goes first, so it is
// never left inside a sequence; then the frame of the model as it stands.
// While the terminal takes nothing, frames are only noted, and the one sent
// when it takes output again is found by comparing the whole shadow.
void TerminalRenderer::bringUpToDate(const Screen& screen, int waitMs) {
    if (broken_) return;
    if (!unsent_.empty() && !sendUnsent(waitMs)) return;
    if (!repaintWanted_ && presentsSinceFrame_ == 0) return;
    const std::uint32_t rows = presentsSinceFrame_ == 1 ? hintRows_ : kAllRows;
    composeFrame(screen, repaintWanted_, rows);
    repaintWanted_ = false;
    presentsSinceFrame_ = 0;
    unsent_.swap(out_);
    sendUnsent(waitMs);
}

// One frame, composed in one buffer: the erase when the model was cleared
// (or the whole terminal is drawn again), the changed cells, then the cursor.
// The shadow is what the terminal shows once it has taken the frame.
void TerminalRenderer::composeFrame(const Screen& screen, bool whole, std::uint32_t rows) {
    out_.clear();
    placements_ = 0;
    const bool cursorWasShown = cursorShown_ == 1;
    if (whole) {
        out_ += "\x1b[?25l";
        cursorShown_ = 0;
    }
    if (whole || screen.clearCount != seenClears_) erase(screen);
    drawRows(screen, whole ? kAllRows : rows);
    // A visible cursor that jumps about while cells are drawn would flicker:
    // hidden for the time of the drawing (a typed key drawn in place needs no
    // jump, and stays one byte).
    if (cursorWasShown && placements_ > 0) {
        out_.insert(0, "\x1b[?25l");
        cursorShown_ = 0;
    }
    placeCursor(screen);
}

// Blanks the whole terminal, beyond the grid too (in a black background where
// the terminal erases in the current one).
void TerminalRenderer::erase(const Screen& screen) {
    setPen(penFor(visual(ScreenCell{' ', screen.currentAttribute})));
    out_ += "\x1b[H\x1b[2J";
    ++placements_;
    drawn_ = true;
    curRow_ = curCol_ = 1;
    if (options_.paintBlanks && options_.colour) paintBlanks();
    const ScreenCell erased = visual(ScreenCell{' ', pen_.attr});
    for (auto& row : shown_)
        for (auto& cell : row) cell = erased;
    seenClears_ = screen.clearCount;
}

// Where the terminal erases in its default background rather than the
// current one, the erased terminal is painted in the pen's background
// (black) cell by cell: from the top left, the grid and a margin as wide and
// as tall again (kPaintRows x kPaintCols), or the whole terminal when it is
// no larger, so a window of a usual size is black throughout and a huge one
// costs no more than that. The rows are joined by CR LF, the terminal's last
// left with its wrap pending, so nothing scrolls. The cursor is then placed
// afresh.
void TerminalRenderer::paintBlanks() {
    const int rows = std::min(termRows_, kPaintRows);
    const std::string row(static_cast<std::size_t>(std::min(termCols_, kPaintCols)), ' ');
    for (int r = 1; r <= rows; ++r) {
        if (r > 1) out_ += "\r\n";
        out_ += row;
    }
    curRow_ = curCol_ = 0;
}

// The changed cells of the given rows, as runs: the cursor is placed at the
// start of a run and then follows the characters written.
void TerminalRenderer::drawRows(const Screen& screen, std::uint32_t rows) {
    const int lastRow = std::min(kScreenRows, termRows_);
    const int lastCol = std::min(kScreenCols, termCols_);
    for (int r = 1; r <= lastRow; ++r) {
        if (!(rows & (1u << (r - 1)))) continue;
        for (int c = 1; c <= lastCol; ++c) {
            const ScreenCell v = visual(screen.cells[r - 1][c - 1]);
            ScreenCell& shown = shown_[r - 1][c - 1];
            if (v == shown) continue;
            if (!bridgeTo(screen, r, c)) moveTo(r, c);
            setPen(penFor(v));
            out_ += glyph(v);
            shown = v;
            drawn_ = true;
            // In the last column the terminal holds the cursor there with a
            // wrap pending; where it goes next depends on the terminal, so
            // the next run places it.
            if (c < termCols_) {
                curCol_ = c + 1;
            } else {
                curRow_ = curCol_ = 0;
            }
        }
    }
}

// A short gap of unchanged cells between the terminal cursor and the next
// changed cell on the same row is written again rather than jumped over,
// when that is shorter than a cursor placement and the pen suits every cell
// of it (the gap shows the same either way).
bool TerminalRenderer::bridgeTo(const Screen& screen, int row, int col) {
    if (curRow_ != row || curCol_ <= 0 || curCol_ >= col) return false;
    const int placementBytes = 4 + (row >= 10) + (col >= 10) + (col >= 100);
    std::size_t bytes = 0;
    for (int c = curCol_; c < col; ++c) {
        const ScreenCell v = visual(screen.cells[row - 1][c - 1]);
        if (!penSuits(v)) return false;
        bytes += glyph(v).size();
        if (bytes >= static_cast<std::size_t>(placementBytes)) return false;
    }
    for (int c = curCol_; c < col; ++c) out_ += glyph(visual(screen.cells[row - 1][c - 1]));
    curCol_ = col;
    return true;
}

// The cursor where the model has it (on the grid as far as the terminal
// shows it), and shown or hidden as the model says.
void TerminalRenderer::placeCursor(const Screen& screen) {
    // Until something is drawn the cursor stays where the terminal had it;
    // a hidden cursor stays where the drawing left it.
    if (drawn_ && screen.cursorVisible) {
        const int row = std::min(screen.row, termRows_), col = std::min(screen.col, termCols_);
        if (!bridgeTo(screen, row, col)) moveTo(row, col);
    }
    const int want = screen.cursorVisible ? 1 : 0;
    if (cursorShown_ != want) {
        out_ += want ? "\x1b[?25h" : "\x1b[?25l";
        cursorShown_ = want;
    }
}

void TerminalRenderer::moveTo(int row, int col) {
    if (curRow_ == row && curCol_ == col) return;
    const std::string move = cursorMove(curRow_, curCol_, row, col);
    out_ += move;
    // A step back over one cell is part of erasing in place; anything else
    // is a jump of the cursor.
    if (move != "\b") ++placements_;
    curRow_ = row;
    curCol_ = col;
}

// SGR for the attributes wanted: only what differs from the pen, the whole
// pen when its state is not known.
void TerminalRenderer::setPen(CellAttribute want) {
    if (pen_.known && pen_.attr == want) return;
    std::string params;
    if (!pen_.known) {
        params = "0";
        if (options_.colour) {
            appendParam(params, foregroundCode(want.fg));
            appendParam(params, backgroundCode(want.bg));
        }
        if (want.blink) appendParam(params, 5);
    } else {
        if (want.fg != pen_.attr.fg) appendParam(params, foregroundCode(want.fg));
        if (want.bg != pen_.attr.bg) appendParam(params, backgroundCode(want.bg));
        if (want.blink != pen_.attr.blink) appendParam(params, want.blink ? 5 : 25);
    }
    out_ += "\x1b[";
    out_ += params;
    out_ += 'm';
    pen_.known = true;
    pen_.attr = want;
}

// Sends what is unsent, in one write() where the terminal takes it all,
// waiting up to `waitMs` for a terminal that takes nothing; true when all is
// sent. A terminal that still takes nothing keeps the rest (outputHeld()),
// and the host's wait wakes when it takes output again. Without a descriptor of its own that
// does not block, the renderer writes only when poll says the terminal takes
// output. A terminal that is gone (EIO, EPIPE, ...) ends the input, so the
// program ends at its next key wait instead of writing into nothing.
bool TerminalRenderer::sendUnsent(int waitMs) {
#ifndef _WIN32
    if (ownFd_.fd < 0) {
        pollfd p{outFd_, POLLOUT, 0};
        if (::poll(&p, 1, waitMs) == 0) return false;
    }
#endif
    std::size_t written = 0;
    const bool all = writeAll(outFd_, unsent_.data(), unsent_.size(), waitMs, &written);
    unsent_.erase(0, written);
    if (all) return true;
    if (errno == ETIMEDOUT) return false;
    unsent_.clear();
    broken_ = true;
    signalInputEnded();
    return false;
}
