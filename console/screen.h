// The text screen model: 25 rows of 80 cells, the current attribute, the
// cursor and its wrap-pending flag. The model is the truth; a Display shows
// it after every console operation.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct CellAttribute {
    std::uint8_t fg = 7;  // 0..15
    std::uint8_t bg = 0;  // 0..7
    bool blink = false;
    bool operator==(const CellAttribute&) const = default;
};

struct ScreenCell {
    std::uint8_t ch = ' ';
    CellAttribute attr;
    bool operator==(const ScreenCell&) const = default;
};

struct Screen {
    ScreenCell cells[kScreenRows][kScreenCols];  // [row-1][col-1]
    CellAttribute currentAttribute;
    int row = 1;  // 1..25
    int col = 1;  // 1..80
    bool wrapPending = false;
    bool cursorVisible = false;
    // Rows changed since the display last took them (bit r-1 for row r), and
    // a count of clears so a display can blank a larger terminal whole.
    std::uint32_t dirtyRows = 0;
    std::uint32_t clearCount = 0;

    const ScreenCell& at(int r, int c) const { return cells[r - 1][c - 1]; }
};

// Model operations on the current console's screen (console_state.h: no
// checks, no presenting; the console operations in console.h wrap them with
// the argument checks, breaks and the display).
void screenWriteRun(std::string_view run);  // the character-run rule
void screenLineEnd();
void screenScroll();
void screenClear();
void screenPutItem(std::string_view text);  // the fit rule, then a character run
