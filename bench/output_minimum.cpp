#include "bench/output_minimum.h"

#include <algorithm>
#include <map>

namespace {

std::size_t digits(int n) {
    std::size_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// CSI n X with n left out when it is 1 (ESC [ X is 3 bytes).
std::size_t csiCount(int n) { return 3 + (n > 1 ? digits(n) : 0); }

struct Cursor {
    bool known = false;
    int row = 0;
    int col = 0;
};

std::size_t moveCost(const Cursor& from, int row, int col) {
    if (from.known && from.row == row && from.col == col) return 0;
    // CUP: ESC [ row ; col H, each part left out when it is 1.
    std::size_t best = 3 + (row > 1 ? digits(row) : 0) + (col > 1 ? 1 + digits(col) : 0);
    if (!from.known) return best;
    if (from.row == row) {
        if (col == from.col - 1 || col == 1) return 1;              // BS, CR
        best = std::min(best, csiCount(col));                       // CHA
        best = std::min(best, csiCount(std::abs(col - from.col)));  // CUF, CUB
    }
    if (from.col == col) {
        best = std::min(best, csiCount(row));                       // VPA
        best = std::min(best, csiCount(std::abs(row - from.row)));  // CUU, CUD
    }
    if (row == from.row + 1 && col == 1) best = std::min<std::size_t>(best, 2);  // CR LF
    return best;
}

// Whether a cell drawn with the pen looks as it should.
bool penSuits(const Pen& pen, const CellLook& look) {
    if (look.blank()) return pen.bg == look.bg;
    return pen.fg == look.fg && pen.bg == look.bg && pen.blink == look.blink;
}

// To the first cell of a run: a cursor placement, or, on the cursor's row,
// the unchanged cells up to it written again when the pen suits them all.
std::size_t reachCost(const Cursor& from, const Pen& pen, const std::vector<CellLook>& shown, int cols, int row,
                      int col) {
    const std::size_t placement = moveCost(from, row, col);
    if (!from.known || from.row != row || from.col >= col) return placement;
    std::size_t rewrite = 0;
    for (int c = from.col; c < col; ++c) {
        const CellLook& look = shown[static_cast<std::size_t>((row - 1) * cols + (c - 1))];
        if (!penSuits(pen, look)) return placement;
        rewrite += look.ch.size();
    }
    return std::min(placement, rewrite);
}

std::size_t colourParam(int index, int base) {
    if (index < 0) return 2;                    // 39, 49
    if (index < 8) return 2;                    // 3x, 4x
    if (index < 16) return base == 30 ? 2 : 3;  // 9x, 10x
    return 5 + digits(index);                   // 38;5;n
}

std::size_t sgrCost(const Pen& from, const Pen& want) {
    if (from == want) return 0;
    // Only the attributes that change.
    std::size_t changed = 0, count = 0;
    if (from.fg != want.fg) changed += colourParam(want.fg, 30), ++count;
    if (from.bg != want.bg) changed += colourParam(want.bg, 40), ++count;
    if (from.blink != want.blink) changed += want.blink ? 1 : 2, ++count;
    const std::size_t relative = 3 + changed + (count - 1);
    // A reset (the empty first parameter) and what is not the default.
    std::size_t fresh = 0, freshCount = 0;
    if (want.fg != -1) fresh += colourParam(want.fg, 30), ++freshCount;
    if (want.bg != -1) fresh += colourParam(want.bg, 40), ++freshCount;
    if (want.blink) fresh += 1, ++freshCount;
    const std::size_t reset = 3 + (freshCount > 0 ? fresh + freshCount : 0);
    return std::min(relative, reset);
}

// An erase of the whole display in the background most blank cells of
// `after` have: its cost; `pen` and `base` become what it leaves.
std::size_t eraseDisplay(const Snapshot& after, Pen& pen, std::vector<CellLook>& base) {
    std::map<int, int> blankBackgrounds;
    for (const CellLook& c : after.cells)
        if (c.blank()) ++blankBackgrounds[c.bg];
    int bg = pen.bg;
    int most = -1;
    for (const auto& [b, n] : blankBackgrounds)
        if (n > most) most = n, bg = b;
    Pen erasePen = pen;
    erasePen.bg = bg;
    const std::size_t bytes = sgrCost(pen, erasePen) + 4;
    pen = erasePen;
    CellLook blank;
    blank.bg = bg;
    std::fill(base.begin(), base.end(), blank);
    return bytes;
}

// One changed cell written where the cursor stands: the colours it needs
// (a blank only its background) and its characters.
std::size_t writeCell(const CellLook& want, Pen& pen) {
    Pen needed = pen;
    needed.bg = want.bg;
    if (!want.blank()) {
        needed.fg = want.fg;
        needed.blink = want.blink;
    }
    const std::size_t bytes = sgrCost(pen, needed) + want.ch.size();
    pen = needed;
    return bytes;
}

std::size_t frameCost(const Snapshot& before, const Snapshot& after, bool eraseFirst) {
    std::size_t bytes = 0;
    Pen pen = before.pen;
    Cursor cursor{true, before.cursorRow, before.cursorCol};
    std::vector<CellLook> base = before.cells;
    if (eraseFirst) bytes += eraseDisplay(after, pen, base);
    for (int r = 1; r <= after.rows; ++r) {
        bool inRun = false;
        for (int c = 1; c <= after.cols; ++c) {
            const std::size_t i = static_cast<std::size_t>((r - 1) * after.cols + (c - 1));
            const CellLook& want = after.cells[i];
            if (want == base[i]) {
                inRun = false;
                continue;
            }
            if (!inRun) bytes += reachCost(cursor, pen, base, after.cols, r, c);
            inRun = true;
            bytes += writeCell(want, pen);
            // In the last column the terminal keeps the cursor there with a
            // wrap pending: where it goes next is not known.
            cursor = c < after.cols ? Cursor{true, r, c + 1} : Cursor{};
        }
    }
    if (after.cursorVisible) bytes += moveCost(cursor, after.cursorRow, after.cursorCol);
    if (after.cursorVisible != before.cursorVisible) bytes += 6;
    return bytes;
}

}  // namespace

std::size_t minimumFrameBytes(const Snapshot& before, const Snapshot& after) {
    return std::min(frameCost(before, after, false), frameCost(before, after, true));
}
