/*
 * Starts from the absolute move, which works from anywhere, and lets a move that depends on the
 * old position replace it only when strictly shorter.
 */
#include "platform/cursor_move.h"

namespace {

// `n` must be at least 1, as terminals take a count of 0 as 1.
std::string relative(int n, char final) {
    std::string move = "\x1b[";
    if (n != 1) move += std::to_string(n);
    move += final;
    return move;
}

}  // namespace

std::string cursorMove(int fromRow, int fromCol, int row, int col) {
    std::string best = "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H';
    if (fromRow <= 0 || fromCol <= 0) return best;
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    if (fromRow == row) {
        if (col == fromCol - 1) consider("\b");
        if (col == 1) consider("\r");
        consider(col > fromCol ? relative(col - fromCol, 'C') : relative(fromCol - col, 'D'));
    } else if (fromCol == col) {
        consider(row > fromRow ? relative(row - fromRow, 'B') : relative(fromRow - row, 'A'));
    }
    // Tested apart from the chain above because it also applies from column 1, where its two bytes
    // beat the three of CSI B.
    if (row == fromRow + 1 && col == 1) consider("\r\n");
    return best;
}
