// The cursor moves of the terminal renderer.
#pragma once

#include <string>

// The bytes that take the terminal cursor from (fromRow, fromCol) to (row,
// col) the shortest way, among the moves every VT100-like terminal knows:
// BS, CR, CR LF, CUF/CUB, CUU/CUD (CSI n C / D / A / B, n left out when 1)
// and CUP (CSI r ; c H). A `from` of 0 is a cursor whose place is not known:
// only CUP gets there. The two cells differ.
std::string cursorMove(int fromRow, int fromCol, int row, int col);
