#include "console/screen.h"

#include <cstring>

#include "console/console_state.h"

namespace {

void markRow(int r) { theScreen().dirtyRows |= 1u << (r - 1); }

void markAll() { theScreen().dirtyRows = (1u << kScreenRows) - 1; }

void blankRow(int r) {
    for (auto& cell : theScreen().cells[r - 1]) cell = ScreenCell{' ', theScreen().currentAttribute};
    markRow(r);
}

// Stores one character at the cursor and advances it; `more` tells whether
// further characters of the same run follow (row 25 scrolls only then).
void putChar(std::uint8_t ch, bool more) {
    Screen& s = theScreen();
    s.cells[s.row - 1][s.col - 1] = ScreenCell{ch, s.currentAttribute};
    markRow(s.row);
    if (++s.col <= kScreenCols) return;
    s.col = 1;
    if (s.row < kScreenRows) {
        ++s.row;
    } else if (more) {
        screenScroll();
    } else {
        // Filling the last cell of the screen owes a scroll, paid only when
        // something more is written or the line is ended.
        s.wrapPending = true;
    }
}

// Pays the scroll that putChar left owing.
void payOwedScroll(Screen& s) {
    if (!s.wrapPending) return;
    screenScroll();
    s.wrapPending = false;
}

}  // namespace

void screenScroll() {
    Screen& s = theScreen();
    std::memmove(&s.cells[0], &s.cells[1], sizeof(s.cells[0]) * (kScreenRows - 1));
    markAll();
    blankRow(kScreenRows);
}

void screenWriteRun(std::string_view run) {
    if (run.empty()) return;
    Screen& s = theScreen();
    payOwedScroll(s);
    for (std::size_t i = 0; i < run.size(); ++i) putChar(static_cast<std::uint8_t>(run[i]), i + 1 < run.size());
}

void screenLineEnd() {
    Screen& s = theScreen();
    payOwedScroll(s);
    s.col = 1;
    if (s.row < kScreenRows)
        ++s.row;
    else
        screenScroll();
}

void screenClear() {
    Screen& s = theScreen();
    for (int r = 1; r <= kScreenRows; ++r) blankRow(r);
    s.row = 1;
    s.col = 1;
    s.wrapPending = false;
    ++s.clearCount;
}

void screenPutItem(std::string_view text) {
    const Screen& s = theScreen();
    const long length = static_cast<long>(text.size());
    const long column = s.wrapPending ? 0 : s.col;
    // An item that does not fit in the rest of the row starts on the next
    // one, unless it is longer than a row anyway.
    if (column + length - 1 > kScreenCols && length <= kScreenCols) screenLineEnd();
    screenWriteRun(text);
}
