// A picture of the real program: the worked two-section run typed into the
// program in a pseudo-terminal, and the emulated screen written as an SVG
// image, cell by cell in its colours (the standard VGA palette), with the
// cursor where the terminal shows it.
//
//   pipehead_screenshot OUT.svg
//
// Exit status 0 when the picture is written; 1, with the screen on standard
// error, when the run did not reach its end.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/pty_session.h"

namespace {

constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};
constexpr int kDefaultColour = 7, kDefaultBackground = 0;
constexpr int kCellWidth = 10, kCellHeight = 20, kFontSize = 16, kMargin = 8;

const char* colourOf(int number, int fallback) { return kPalette[number >= 0 && number < 16 ? number : fallback]; }

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

int x(int col) { return kMargin + (col - 1) * kCellWidth; }
int y(int row) { return kMargin + (row - 1) * kCellHeight; }

// Runs of cells with the same background along a row: calls
// emit(first column, count).
template <typename Emit>
void eachBackgroundRun(const PtySession& s, int row, Emit emit) {
    int start = 1;
    for (int col = 2; col <= s.cols() + 1; ++col) {
        if (col <= s.cols() && s.backgroundAt(row, col) == s.backgroundAt(row, start)) continue;
        emit(start, col - start);
        start = col;
    }
}

std::string svgOf(const PtySession& s) {
    const int width = 2 * kMargin + s.cols() * kCellWidth, height = 2 * kMargin + s.rows() * kCellHeight;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"" + std::string(kPalette[kDefaultBackground]) + "\"/>\n";
    svg +=
        "<g font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"" + std::to_string(kFontSize) + "\">\n";
    for (int row = 1; row <= s.rows(); ++row) {
        eachBackgroundRun(s, row, [&](int col, int count) {
            const int bg = s.backgroundAt(row, col);
            if (bg < 0 || bg == kDefaultBackground) return;
            svg += "<rect x=\"" + std::to_string(x(col)) + "\" y=\"" + std::to_string(y(row)) + "\" width=\"" +
                   std::to_string(count * kCellWidth) + "\" height=\"" + std::to_string(kCellHeight) + "\" fill=\"" +
                   colourOf(bg, kDefaultBackground) + "\"/>\n";
        });
        // Text in runs of non-blank cells of one colour, each placed at its
        // column, so the picture keeps the grid whatever a viewer does with
        // spaces.
        for (int col = 1; col <= s.cols();) {
            if (s.cellText(row, col) == " ") {
                ++col;
                continue;
            }
            const int colour = s.colourAt(row, col);
            int last = col;
            while (last < s.cols() && s.cellText(row, last + 1) != " " && s.colourAt(row, last + 1) == colour) ++last;
            const int count = last - col + 1;
            svg += "<text x=\"" + std::to_string(x(col)) + "\" y=\"" + std::to_string(y(row) + kFontSize - 1) +
                   "\" textLength=\"" + std::to_string(count * kCellWidth) +
                   "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + colourOf(colour, kDefaultColour) + "\">" +
                   escaped(s.textAt(row, col, count)) + "</text>\n";
            col = last + 1;
        }
    }
    if (s.cursorVisible()) {
        svg += "<rect x=\"" + std::to_string(x(s.cursorCol())) + "\" y=\"" +
               std::to_string(y(s.cursorRow()) + kCellHeight - 3) + "\" width=\"" + std::to_string(kCellWidth) +
               "\" height=\"2\" fill=\"" + kPalette[kDefaultColour] + "\"/>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pipehead_screenshot OUT.svg\n";
        return 2;
    }
    PtySession s;
    if (!leaveHelp(s)) {
        std::cerr << "no calculator screen:\n" << s.screenDump();
        return 1;
    }
    // Two sections, a pump and motor efficiency, then one other flow: the
    // program waits for the next "New gpm" answer with every part shown.
    s.send(std::string(kWorkedFirstSection) + "y\r");
    if (!waitForPipeIdPrompt(s)) {
        std::cerr << "no second section:\n" << s.screenDump();
        return 1;
    }
    s.send(std::string(kWorkedSecondSection) + std::string(kWorkedPumping) + std::string(kWorkedNewFlow));
    const bool finished = s.waitUntil([&] {
        return s.textAt(23, 40, 19) == "System delta (psi)=" && s.cursorVisible() && s.cursorRow() == 22 &&
               s.cursorCol() == 16;
    });
    if (!finished) {
        std::cerr << "the run did not reach its end:\n" << s.screenDump();
        return 1;
    }
    s.settle();
    std::ofstream out(argv[1], std::ios::binary);
    out << svgOf(s);
    out.close();
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
