/*
 * Brings the console in line with a Screen by comparing it with shown_, a shadow of the cells last
 * written. CellDisplay::flush() does the drawing: it erases window and shadow when a clear or
 * repaint calls for it, writes each row's changed run, then places the cursor. CellDisplay's
 * repaint() only raises a flag, so nothing is drawn until the next flush. WindowWatch stands in
 * front of a Display and turns a changed window into a repaint before it passes the flush on.
 */
#include "platform/windows/console_display.h"

#include <algorithm>

#include "platform/cp437.h"

namespace {

// The code point of a short UTF-8 text (every code page 437 glyph is in the
// Basic Multilingual Plane).
wchar_t firstCodePoint(const char* utf8) {
    const auto b = [utf8](int i) { return static_cast<unsigned>(static_cast<unsigned char>(utf8[i])); };
    if (b(0) < 0x80) return static_cast<wchar_t>(b(0));
    // Two bytes carry 5 and 6 bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9. Three bytes carry 4, 6 and
    // 6: E2 96 88 gives 0x2588.
    if (b(0) < 0xE0) return static_cast<wchar_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
    return static_cast<wchar_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
}

}  // namespace

WORD consoleAttribute(const CellAttribute& attr) {
    // Foreground 14 on background 1 gives 0x0E | 0x10 = 0x1E.
    return static_cast<WORD>((attr.fg & 0x0F) | ((attr.bg & 0x07) << 4));
}

wchar_t consoleGlyph(std::uint8_t code) {
    if (code == 0) return L' ';
    return firstCodePoint(cp437Glyph(code));
}

CellDisplay::CellDisplay(HANDLE output, const Screen& shown, bool colour)
    : out_(output), colour_(colour), seenClears_(shown.clearCount) {
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) shown_[r][c] = shown.cells[r][c];
    CONSOLE_SCREEN_BUFFER_INFO info;
    plainAttribute_ = GetConsoleScreenBufferInfo(out_, &info) ? info.wAttributes : 0x07;
    CONSOLE_CURSOR_INFO cursor;
    if (GetConsoleCursorInfo(out_, &cursor)) cursorSize_ = cursor.dwSize;
    consoleWindow(out_, window_);
}

// The run of a row from its first to its last cell that differs from what
// the console shows.
void CellDisplay::drawRow(const Screen& screen, int row) {
    const ScreenCell* want = screen.cells[row];
    ScreenCell* have = shown_[row];
    int first = 0, last = kScreenCols - 1;
    while (first < kScreenCols && want[first] == have[first]) ++first;
    // Past this return some cell differs, which is what stops the backward scan below without a
    // bounds check.
    if (first == kScreenCols) return;
    while (want[last] == have[last]) --last;
    // Clipped to the window: with cells 70 to 79 changed and 75 columns visible, min(80, 75) - 70
    // = 5 cells are written.
    const int cols = std::min(last + 1, window_.cols) - first;
    // A run wholly outside the window leaves the shadow as it was, so it still counts as changed
    // at the next flush.
    if (cols <= 0 || row >= window_.rows) return;
    CHAR_INFO cells[kScreenCols];
    for (int c = 0; c < cols; ++c) {
        const ScreenCell& cell = want[first + c];
        cells[c].Char.UnicodeChar = consoleGlyph(cell.ch);
        cells[c].Attributes = colour_ ? consoleAttribute(cell.attr) : plainAttribute_;
    }
    SMALL_RECT region{static_cast<SHORT>(window_.left + first), static_cast<SHORT>(window_.top + row),
                      static_cast<SHORT>(window_.left + first + cols - 1), static_cast<SHORT>(window_.top + row)};
    WriteConsoleOutputW(out_, cells, COORD{static_cast<SHORT>(cols), 1}, COORD{0, 0}, &region);
    // Cells clipped at the right edge are recorded too; a repaint, which blanks the shadow, makes
    // them count as changed again.
    for (int c = first; c <= last; ++c) have[c] = want[c];
}

void CellDisplay::placeCursor(const Screen& screen) {
    const int want = screen.cursorVisible ? 1 : 0;
    if (want) {
        // Screen columns count from 1; a column beyond a narrow window is held at the last visible
        // one.
        const int col = screen.col - 1 < window_.cols ? screen.col - 1 : window_.cols - 1;
        SetConsoleCursorPosition(
            out_, COORD{static_cast<SHORT>(window_.left + col), static_cast<SHORT>(window_.top + screen.row - 1)});
    }
    if (cursorShown_ != want) {
        const CONSOLE_CURSOR_INFO info{cursorSize_, want ? TRUE : FALSE};
        SetConsoleCursorInfo(out_, &info);
        cursorShown_ = want;
    }
}

// A clear blanks the whole visible window (of a larger window too), in
// light grey on black; the shadow then shows blanks.
void CellDisplay::erase() {
    const WORD attr = colour_ ? consoleAttribute(CellAttribute{}) : plainAttribute_;
    for (int r = 0; r < window_.rows; ++r) {
        DWORD n;
        const COORD at{static_cast<SHORT>(window_.left), static_cast<SHORT>(window_.top + r)};
        FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(window_.cols), at, &n);
        FillConsoleOutputAttribute(out_, attr, static_cast<DWORD>(window_.cols), at, &n);
    }
    for (auto& row : shown_)
        for (auto& cell : row) cell = ScreenCell{};
}

void CellDisplay::flush(const Screen& screen) {
    const bool all = repaintWanted_ || screen.clearCount != seenClears_;
    if (repaintWanted_) consoleWindow(out_, window_);
    if (all) erase();
    repaintWanted_ = false;
    seenClears_ = screen.clearCount;
    for (int r = 0; r < kScreenRows; ++r) drawRow(screen, r);
    // Unknown matches neither state, so placeCursor sets the visibility again even if it has not
    // changed.
    if (all) cursorShown_ = -1;
    placeCursor(screen);
}

WindowWatch::WindowWatch(HANDLE output, Display& inner) : out_(output), inner_(inner) { consoleWindow(out_, seen_); }

void WindowWatch::flush(const Screen& screen) {
    ConsoleWindow now;
    // A failed query counts as no change, and seen_ keeps the last known window.
    if (consoleWindow(out_, now) && !(now == seen_)) {
        seen_ = now;
        inner_.repaint(screen);
    }
    inner_.flush(screen);
}

void WindowWatch::repaint(const Screen& screen) {
    consoleWindow(out_, seen_);
    inner_.repaint(screen);
}
