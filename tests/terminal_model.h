// A terminal that knows only the sequences the renderer says it sends (its
// header's list), to read the renderer's bytes back as the screen a user
// would see. Any other byte sequence, and text written where the terminal
// would have to wrap, is a test failure: the renderer relies on neither.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "platform/renderer.h"

// Bytes go in through feed, which calls step until none are left; each handler returns the index
// of the next unread byte. Printable characters go to put, which draws them with the current pen,
// while escape cuts out a control sequence and hands it to control, which moves the cursor,
// erases, or passes colours on to sgr. Pen, cursor and pending wrap last from one feed to the
// next, so the order of the bytes matters. Tests then compare whole terminals or read single
// cells.
class TerminalModel {
public:
    struct Cell {
        // A string, because one character may take several UTF-8 bytes. The defaults are also the
        // state of the pen after a reset.
        std::string glyph = " ";
        int fg = 7, bg = 0;
        bool blink = false;
        // Of a blank only the background shows.
        bool operator==(const Cell& o) const {
            if (glyph != o.glyph || bg != o.bg) return false;
            return glyph == " " || (fg == o.fg && blink == o.blink);
        }
    };

    explicit TerminalModel(int rows = kScreenRows, int cols = kScreenCols) : rows_(rows), cols_(cols) {
        cells_.assign(static_cast<std::size_t>(rows * cols), Cell{});
    }

    // A sequence must be complete within one call: nothing of a partial one is kept, and a control
    // sequence that stops at the end of the bytes is reported as cut short.
    void feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
    }

    // Rows and columns count from 1 and must lie on the screen. Cells are stored row by row, so
    // with 80 columns (2, 1) is index 80.
    const Cell& at(int r, int c) const { return cells_[static_cast<std::size_t>((r - 1) * cols_ + c - 1)]; }
    int row() const { return row_; }
    int col() const { return col_; }
    bool cursorVisible() const { return cursorVisible_; }

    // The same screen: cells, and the cursor where it shows.
    bool operator==(const TerminalModel& o) const {
        // Pen and pending wrap are left out, so two byte streams that end with different pens
        // still match if they show the same picture.
        if (cells_ != o.cells_ || cursorVisible_ != o.cursorVisible_) return false;
        return !cursorVisible_ || (row_ == o.row_ && col_ == o.col_);
    }

    std::string dump() const {
        std::string s;
        for (int r = 1; r <= rows_; ++r) {
            for (int c = 1; c <= cols_; ++c) s += at(r, c).glyph;
            s += '\n';
        }
        return s;
    }

private:
    Cell& cell(int r, int c) { return cells_[static_cast<std::size_t>((r - 1) * cols_ + c - 1)]; }

    std::size_t step(std::string_view b, std::size_t i) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        if (c == 0x1b) return escape(b, i);
        // In column 1 a backspace stays where it is. Like the other cursor moves it cancels a
        // pending wrap, so text may follow.
        if (c == '\b') {
            if (col_ > 1) --col_;
            wrapPending_ = false;
            return i + 1;
        }
        if (c == '\r') {
            col_ = 1;
            wrapPending_ = false;
            return i + 1;
        }
        // A line feed keeps the column; only a carriage return goes back to column 1.
        if (c == '\n') {
            EXPECT_LT(row_, rows_) << "a line feed on the last row scrolls";
            if (row_ < rows_) ++row_;
            wrapPending_ = false;
            return i + 1;
        }
        if (c < 0x20 || c == 0x7f) {
            ADD_FAILURE() << "control byte " << int(c) << " sent";
            return i + 1;
        }
        // The lead byte gives the length of the UTF-8 character: 0xe2 means three bytes, which
        // together fill one cell.
        std::size_t len = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        len = std::min(len, b.size() - i);
        put(std::string(b.substr(i, len)));
        return i + len;
    }

    // After writing column 80 of 80 the cursor stays there with the wrap pending. Another
    // character without a cursor move between them fails the test.
    void put(std::string glyph) {
        EXPECT_FALSE(wrapPending_) << "text after the last column relies on the terminal's wrap";
        cell(row_, col_) = Cell{std::move(glyph), pen_.fg, pen_.bg, pen_.blink};
        if (col_ < cols_)
            ++col_;
        else
            wrapPending_ = true;
    }

    std::size_t escape(std::string_view b, std::size_t i) {
        if (i + 1 >= b.size() || b[i + 1] != '[') {
            ADD_FAILURE() << "an escape that is not a CSI";
            return i + 1;
        }
        // For ESC [ 2 ; 5 H the parameters become "2;5" and the final byte is H.
        std::size_t j = i + 2;
        const bool priv = j < b.size() && b[j] == '?';
        if (priv) ++j;
        std::string params;
        while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';')) params += b[j++];
        if (j >= b.size()) {
            ADD_FAILURE() << "a CSI cut short";
            return j;
        }
        control(priv, params, b[j]);
        return j + 1;
    }

    // An omitted parameter takes the default of its command: 1 for moves and positions, 0, the
    // reset, for colours.
    static int number(std::string_view s, int dflt) { return s.empty() ? dflt : std::stoi(std::string(s)); }

    void control(bool priv, const std::string& params, char final) {
        // Only cursor moves cancel the pending wrap; an erase or a colour change leaves it, so
        // text after those still fails.
        if (!priv && std::string_view("HABCD").find(final) != std::string_view::npos) wrapPending_ = false;
        const int n = number(params, 1);
        if (priv) {
            EXPECT_EQ(params, "25") << "private mode";
            EXPECT_TRUE(final == 'l' || final == 'h') << "private mode " << final;
            cursorVisible_ = final == 'h';
            return;
        }
        switch (final) {
            case 'H': {
                const auto semi = params.find(';');
                row_ = semi == std::string::npos ? number(params, 1) : number(params.substr(0, semi), 1);
                col_ = semi == std::string::npos ? 1 : number(params.substr(semi + 1), 1);
                EXPECT_TRUE(row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= cols_) << "CUP " << params;
                break;
            }
            case 'A': row_ -= n; break;
            case 'B': row_ += n; break;
            case 'C': col_ += n; break;
            case 'D': col_ -= n; break;
            case 'J':
                EXPECT_EQ(params, "2") << "erase";
                // The erased cells take the pen's background, so a colour set before the erase
                // shows. The cursor does not move.
                for (Cell& c : cells_) c = Cell{" ", 7, pen_.bg, false};
                break;
            case 'm': sgr(params); break;
            default: ADD_FAILURE() << "CSI " << params << final << " is not in the renderer's list";
        }
        // Relative moves are not clamped at the edges, so one that goes too far is caught here.
        EXPECT_TRUE(row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= cols_) << "cursor off the screen";
    }

    // Parameters apply from left to right: "0;5;91;44" resets the pen, then sets blink, foreground
    // 91 - 90 + 8 = 9 and background 4. A reset placed last would undo the others.
    void sgr(const std::string& params) {
        std::size_t start = 0;
        for (;;) {
            const auto end = params.find(';', start);
            const int p = number(params.substr(start, end - start), 0);
            if (p == 0)
                pen_ = Cell{};
            else if (p >= 30 && p <= 37)
                pen_.fg = p - 30;
            else if (p >= 90 && p <= 97)
                pen_.fg = p - 90 + 8;
            else if (p >= 40 && p <= 47)
                pen_.bg = p - 40;
            else if (p == 5 || p == 25)
                pen_.blink = p == 5;
            else
                ADD_FAILURE() << "SGR " << p << " is not in the renderer's list";
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }

    int rows_, cols_;
    std::vector<Cell> cells_;
    Cell pen_;
    int row_ = 1, col_ = 1;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
};

// The bytes of `screen` drawn whole by a renderer on a terminal that shows
// nothing yet, and that terminal.
inline std::pair<std::size_t, TerminalModel> fullPaint(const Screen& screen) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    // The same thread writes the whole picture before it reads any of it, so the socket has to
    // hold all the output at once.
    const int big = 1 << 20;
    ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    TerminalModel terminal;
    std::size_t bytes = 0;
    {
        // The blank screen is the renderer's starting point, matching the new terminal.
        Screen nothing;
        TerminalRenderer r(pair[0], nothing, RendererOptions{});
        r.repaint(screen);
        r.flush(screen);
        char buf[1 << 16];
        // The read does not wait: once the socket is empty recv returns -1 and the loop ends. Each
        // packet is fed by itself, so no sequence may span two.
        for (ssize_t n; (n = ::recv(pair[1], buf, sizeof buf, MSG_DONTWAIT)) > 0;) {
            bytes += static_cast<std::size_t>(n);
            terminal.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        }
    }
    ::close(pair[0]);
    ::close(pair[1]);
    return {bytes, terminal};
}
