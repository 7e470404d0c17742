// The program in a terminal as a user sees it: screens, colours, cursor,
// F10 and Ctrl+Break, the error report, typed-ahead keys, what reaches the
// terminal for typed control codes, NO_COLOR, and terminal sizes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>

#include "tests/e2e/dialogue_steps.h"
#include "tests/e2e/output_check.h"
#include "tests/e2e/pty_session.h"

namespace {

// The SGR sequences of the output, each as its parameter text ("0;37;40").
std::vector<std::string> sgrParameters(const std::string& out) {
    std::vector<std::string> all;
    // Compiled once and kept for later calls. Only digits and semicolons may stand before the "m",
    // so cursor moves and clears are passed over. "\x1b[0;37;40m" yields "0;37;40", and a bare
    // "\x1b[m" yields an empty string.
    static const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), sgr); it != std::sregex_iterator(); ++it)
        all.push_back((*it)[1]);
    return all;
}

TEST(TerminalScreen, HelpScreenInItsColoursWithTheCursorHidden) {
    PtySession s;
    ASSERT_TRUE(waitForHelp(s));
    // The checks below read the screen once without waiting, so the drawing has to be finished
    // first; the title alone on screen would not show that.
    ASSERT_TRUE(waitsWithAllDrawn(s));
    EXPECT_EQ(s.rowText(1), kTitleLine);
    EXPECT_EQ(s.colourAt(1, 1), 11);
    EXPECT_EQ(s.colourAt(2, 1), 12);
    EXPECT_EQ(s.colourAt(4, 1), 7);
    EXPECT_EQ(s.colourAt(24, 27), 14);
    EXPECT_EQ(s.backgroundAt(4, 1), 0) << "text stands on black, whatever the terminal's default";
    EXPECT_FALSE(s.blinkAt(1, 1));
    EXPECT_FALSE(s.cursorVisible());
    EXPECT_FALSE(s.usedAltScreen());
    EXPECT_EQ(s.linesScrolledOff(), 0) << "the terminal itself never scrolls";
    EXPECT_EQ(foreignOutput(s.output()), "");
}

TEST(TerminalScreen, F10OnTheHelpScreenIsAnyKeyAndInAnEntryActsAfterEnter) {
    PtySession s;
    ASSERT_TRUE(waitForHelp(s));
    // Here F10 only leaves the help screen. The Pipe ID prompt that follows shows that it does not
    // also count as a request to end.
    s.send(xterm::kF10);
    ASSERT_TRUE(waitForPipeIdPrompt(s));
    EXPECT_EQ(s.rowText(3), kColumnsLine);

    // The "2" goes out in the same send as F10. Its echo shows that the program was still reading
    // keys after F10 and had not ended.
    ASSERT_TRUE(sendAndSeeItWaitAgain(s, std::string(xterm::kF10) + "2")) << "F10 waits for the entry to be finished";
    // The prompt "Pipe ID (inches)?" takes columns 1 to 17 and a space takes 18, so the entry
    // starts in column 19. Other tests rely on the same column.
    ASSERT_TRUE(s.waitForText(4, 19, "2"));
    EXPECT_EQ(s.rowText(4), "Pipe ID (inches)? 2") << "F10 is not typed into the entry";

    s.send("\r");
    const RunEnd end = s.waitForEnd();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(s.rowText(5), "") << "the program ends before the next prompt";
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.cursorCol(), 1);
    EXPECT_TRUE(s.cursorVisible());
    EXPECT_EQ(s.rowText(1), kTitleLine) << "the final screen stays";
}

// `name` becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores. `bytes` only views its text, which must therefore outlive the tests, as a string
// literal does.
struct F10Form {
    const char* name;
    std::string_view bytes;
};

class ModifiedF10 : public ::testing::TestWithParam<F10Form> {};

TEST_P(ModifiedF10, EndsTheProgramLikeF10) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    EXPECT_TRUE(sendAndSeeItWaitAgain(s, GetParam().bytes));
    // That nothing was typed cannot be waited for. The program must first be waiting again and its
    // output be read in, or a wrong echo could arrive after the check and be missed.
    s.readWritten();
    EXPECT_EQ(s.rowText(4), "Pipe ID (inches)?") << "nothing typed into the entry";
    s.send("\r");
    const RunEnd end = s.waitForEnd();
    ASSERT_TRUE(end.ended) << s.screenDump();
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.cursorCol(), 1);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ModifiedF10,
                         ::testing::Values(F10Form{"XtermShift", xterm::kShiftF10},
                                           F10Form{"XtermCtrl", xterm::kCtrlF10}, F10Form{"XtermAlt", xterm::kAltF10},
                                           F10Form{"XtermCtrlShift", "\x1b[21;6~"}, F10Form{"RxvtShift", "\x1b[34~"},
                                           F10Form{"RxvtCtrl", "\x1b[21^"}, F10Form{"RxvtCtrlShift", "\x1b[34^"},
                                           F10Form{"RxvtAlt", "\x1b\x1b[21~"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalScreen, CtrlBreakInAnEntryEndsAtOnceWithoutAMessage) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    s.send("12");
    // The echo has to be on screen before Ctrl+Break is sent, because the row is compared with
    // "12" after the program has ended.
    ASSERT_TRUE(s.waitForText(4, 19, "12"));
    // No Enter follows, unlike with F10: the program has to end in the middle of the entry.
    s.send(xterm::kCtrlBreak);
    const RunEnd end = s.waitForEnd();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(s.rowText(4), "Pipe ID (inches)? 12");
    EXPECT_EQ(s.rowText(5), "");
    EXPECT_TRUE(s.cursorVisible());
}

TEST(TerminalScreen, CtrlBreakOnTheHelpScreenEndsAtTheNextKey) {
    PtySession s;
    ASSERT_TRUE(waitForHelp(s));
    // Ctrl+Break does not itself end the wait for a key on this screen. The "x" after it does, and
    // the program then ends with status 0 instead of going on to the Pipe ID prompt.
    EXPECT_TRUE(sendAndSeeItWaitAgain(s, xterm::kCtrlBreak));
    s.send("x");
    const RunEnd end = s.waitForEnd();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(helpShown(s)) << "the calculator screen never came";
}

TEST(TerminalScreen, CtrlCIsAnOrdinaryKey) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    // If the terminal still turned this byte into an interrupt signal, no glyph would be echoed.
    // Code 3 has to reach the program as a key and show as a heart in the entry.
    EXPECT_TRUE(sendAndSeeItWaitAgain(s, "\x03"));
    ASSERT_TRUE(s.waitForText(4, 19, "♥")) << s.screenDump();
}

TEST(TerminalScreen, ErrorReportEndsWithTheErrorNumber) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    s.send("0\r100\r\r\r\r100\r\r\rs\r");  // pipe ID 0: the roughness divides by it
    const RunEnd end = s.waitForEnd();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 11);
    // Rows count from 1, so 0 is free to mean that no row starts with "Error". With several such
    // rows the loop keeps the lowest one on the screen.
    int reportRow = 0;
    for (int r = 1; r <= 25; ++r)
        if (s.rowText(r).rfind("Error", 0) == 0) reportRow = r;
    ASSERT_NE(reportRow, 0) << s.screenDump();
    const std::string report = s.rowText(reportRow);
    // The whole row has to match, so text left over after the number fails the test, and so does a
    // number that is 0 or starts with 0.
    EXPECT_TRUE(std::regex_match(report, std::regex("Error 11 at pgm-ctr: [1-9][0-9]*"))) << report;
    EXPECT_EQ(s.colourAt(reportRow, 1), 7);
    // The report ends without a line end; the terminal is left with the
    // cursor below it, where the shell's next output goes.
    EXPECT_EQ(s.cursorRow(), reportRow + 1);
    EXPECT_EQ(s.cursorCol(), 1);
    EXPECT_TRUE(s.cursorVisible());
}

TEST(TerminalScreen, KeysTypedAheadAreTakenInOrder) {
    PtySession s;
    ASSERT_TRUE(waitForHelp(s));
    // The whole first section, and the answers after it, before any prompt.
    s.send(" " + std::string(kWorkedFirstSection) + "n\r\r");
    // This question comes after all the answers sent, so once it is on screen the rows above can
    // be checked without waits of their own.
    ASSERT_TRUE(s.waitForText(22, 1, "New gpm (y,n)? ")) << s.screenDump();
    // The row also holds a result from column 40 on. The first 23 characters are the 18 of the
    // prompt and its space plus the 5 of "2.067".
    EXPECT_EQ(s.rowText(4).substr(0, 23), "Pipe ID (inches)? 2.067");
    EXPECT_EQ(s.textAt(4, 40, 23), "Reynolds Number= 134975");
    EXPECT_EQ(s.textAt(12, 40, 33), "Section Head Loss (ft)=  17.82378");
    EXPECT_EQ(s.textAt(15, 40, 28), "System delta (psi)= 7.724937");
    EXPECT_EQ(s.rowText(17), "More pipe (y/n) ? n");
    s.send(xterm::kF10);
    s.send("\r");
    EXPECT_EQ(s.waitForEnd().status, 0);
}

// tmux and screen hold a typed Esc back and send it with the next key: the
// entry is still erased and the number that follows is typed.
TEST(TerminalScreen, EscSentTogetherWithTheNextKeysErasesAndTypes) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    s.send("99");
    ASSERT_TRUE(s.waitForText(4, 19, "99"));
    // The literal is split because a \x escape takes in every hex digit after it: written as one,
    // "\x1b2" would be a single escape and not Esc followed by "2".
    s.send(
        "\x1b"
        "2.067");
    // Without the erase, column 19 would still hold the first "9", so finding the number there
    // shows both that Esc worked and that no digit after it was lost.
    ASSERT_TRUE(s.waitForText(4, 19, "2.067")) << s.screenDump();
    EXPECT_EQ(s.rowText(4), "Pipe ID (inches)? 2.067");
    s.send("\r");
    ASSERT_TRUE(s.waitForText(5, 1, "Length (feet)? ")) << s.screenDump();
    EXPECT_EQ(s.rowText(4), "Pipe ID (inches)? 2.067") << "the number was taken";
}

TEST(TerminalOutput, TypedControlCodesShowAsGlyphsAndNeverRaw) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    // Ctrl+A, Tab, a UTF-8 e-acute, Delete (a code 0), Ctrl+Z.
    s.send("\x01\t\xc3\xa9\x1b[3~\x1a");
    // One cell for each key: code 1 is the face, Tab the circle, e-acute stands as itself, code 0
    // is a blank and code 26 the arrow. They fill columns 19 to 23.
    ASSERT_TRUE(s.waitForText(4, 19, "☺○é →")) << s.screenDump();
    EXPECT_EQ(foreignOutput(s.output()), "");
    // The cell for code 0 must be sent as a space; a raw zero byte would look the same on the
    // screen but show up here.
    EXPECT_EQ(s.output().find('\0'), std::string::npos);
    // Backspace takes the glyphs back one cell at a time.
    s.send("\x7f\x7f");
    // The cursor stood in column 24, so two steps back give 22. The second one erases the blank of
    // code 0, which the row text cannot show because it comes without trailing blanks.
    ASSERT_TRUE(s.waitUntil([&] { return s.cursorCol() == 22; }));
    EXPECT_EQ(s.rowText(4), "Pipe ID (inches)? ☺○é");
}

TEST(TerminalOutput, WithoutUtf8ControlCodesShowAsQuestionMarks) {
    // LC_ALL overrides LANG and the other LC_ variables, so the locale of the machine running the
    // tests does not matter.
    PtySession s(PtySession::Options{}.set("LC_ALL", "C"));
    ASSERT_TRUE(leaveHelp(s));
    s.send("\x01\x02");
    ASSERT_TRUE(s.waitForText(4, 19, "??")) << s.screenDump();
    // The bytes are read as unsigned char because a plain char may be signed; bytes from 0x80 up
    // would then be negative and pass the comparison.
    for (unsigned char c : s.output()) ASSERT_LT(c, 0x80) << "no 8-bit byte reaches a terminal that is not UTF-8";
    EXPECT_EQ(foreignOutput(s.output()), "");
}

TEST(TerminalOutput, TypedKeyIsEchoedAsOneByteAndBackspaceAsThree) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    // The output is counted from here on, so anything of the screen still on its way would be
    // taken for the echo.
    ASSERT_TRUE(waitsWithAllDrawn(s));
    std::size_t before = s.output().size();
    ASSERT_TRUE(sendAndSeeItWaitAgain(s, "7"));
    s.readWritten();
    ASSERT_TRUE(s.waitForText(4, 19, "7"));
    EXPECT_EQ(s.output().substr(before), "7");
    before = s.output().size();
    ASSERT_TRUE(sendAndSeeItWaitAgain(s, "\x7f"));
    s.readWritten();
    EXPECT_EQ(s.cursorCol(), 19);
    // Step back, blank the cell, step back again: the cursor ends in column 19, where the "7"
    // stood.
    EXPECT_EQ(s.output().substr(before), "\b \b");
}

TEST(TerminalOutput, NoColorSendsNoColourSequences) {
    PtySession s(PtySession::Options{}.set("NO_COLOR", "1"));
    ASSERT_TRUE(leaveHelp(s));
    ASSERT_TRUE(waitsWithAllDrawn(s));
    EXPECT_EQ(s.rowText(3), kColumnsLine);
    // Only reset (0), blink on (5) and blink off (25) may appear. Parameters are compared as whole
    // texts, so a colour combined with one of them, such as "0;37", fails too.
    for (const std::string& params : sgrParameters(s.output()))
        EXPECT_TRUE(params == "0" || params == "5" || params == "25" || params == "0;5") << "SGR " << params;
    EXPECT_EQ(s.colourAt(1, 1), -1);
    EXPECT_EQ(s.backgroundAt(1, 1), -1);
}

TEST(TerminalOutput, EmptyNoColorKeepsTheColours) {
    PtySession s(PtySession::Options{}.set("NO_COLOR", ""));
    ASSERT_TRUE(waitForHelp(s));
    ASSERT_TRUE(waitsWithAllDrawn(s));
    EXPECT_EQ(s.colourAt(1, 1), 11);
}

TEST(TerminalSize, LargerTerminalShowsTheGridAtTheTopLeftAndIsClearedWhole) {
    // What an earlier program left on the whole terminal.
    std::string before;
    // The last row gets no line end: a line feed on the bottom row would scroll the terminal and
    // leave row 30 empty before the program starts.
    for (int r = 0; r < 30; ++r) before += std::string(100, 'X') + (r < 29 ? "\r\n" : "");
    PtySession s(PtySession::Options{}.size(30, 100).showing(before));
    ASSERT_TRUE(waitForHelp(s));
    ASSERT_TRUE(waitsWithAllDrawn(s));
    EXPECT_EQ(s.rowText(1), kTitleLine);
    for (int r = 1; r <= 30; ++r) {
        if (r > 25) {
            EXPECT_EQ(s.rowText(r), "") << "row " << r;
        }
        // Columns 81 to 100 lie right of the 80-column grid and are checked on every row; rows 26
        // to 30 lie below it and must be empty throughout.
        EXPECT_EQ(s.textAt(r, 81, 20), std::string(20, ' ')) << "row " << r;
    }
    EXPECT_EQ(s.backgroundAt(30, 100), 0) << "the clear is black";
    s.send(" ");
    ASSERT_TRUE(waitForPipeIdPrompt(s));
    EXPECT_EQ(s.rowText(3), kColumnsLine);
}

struct SmallSize {
    int rows, cols;
};

class SmallerTerminal : public ::testing::TestWithParam<SmallSize> {};

TEST_P(SmallerTerminal, IsRefusedWithBothSizesAndStatusOne) {
    // The fields are bound by position, rows first, while the message gives columns first: {20,
    // 60} is reported as "60x20".
    const auto [rows, cols] = GetParam();
    PtySession s(PtySession::Options{}.size(rows, cols));
    const RunEnd end = s.waitForEnd();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 1);
    const std::string expected =
        "pipehead: the terminal is " + std::to_string(cols) + "x" + std::to_string(rows) + "; it needs at least 80x25";
    EXPECT_NE(s.output().find(expected), std::string::npos) << s.output();
    EXPECT_EQ(s.output().find("\x1b"), std::string::npos) << "nothing drawn";
    // The terminal's local modes, echo and line input among them, must be as they were before the
    // start, since the shell goes on using the same terminal.
    EXPECT_EQ(s.modes().c_lflag, s.modesAtStart().c_lflag);
}

// The sizes cover both dimensions too small, then one row short (80x24) and one column short
// (79x25), so each limit is tested by itself.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallerTerminal,
                         ::testing::Values(SmallSize{20, 60}, SmallSize{24, 80}, SmallSize{25, 79}),
                         [](const auto& info) {
                             return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

TEST(TerminalSize, ResizeRepaintsEverythingAndASmallerOneShowsWhatFits) {
    PtySession s;
    ASSERT_TRUE(leaveHelp(s));
    s.send("12");
    ASSERT_TRUE(s.waitForText(4, 19, "12"));
    s.scribble("\x1b[H\x1b[2J");  // the terminal lost its contents
    s.resize(30, 100);
    // The program's own text had not changed, so these rows come back only if it sends cells again
    // that it had already drawn.
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(1) == kTitleLine && s.rowText(4) == "Pipe ID (inches)? 12"; }))
        << s.screenDump();
    EXPECT_EQ(s.colourAt(2, 1), 12);
    EXPECT_TRUE(s.cursorVisible());
    EXPECT_EQ(s.cursorRow(), 4);
    EXPECT_EQ(s.cursorCol(), 21);

    // Below 80x25 a running program goes on, although it would refuse to start at this size. The
    // "3" typed now must join the entry, which reads "123" once the full size is back.
    s.resize(20, 60);
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(1) == kTitleLine.substr(0, 60); })) << s.screenDump();
    s.send("3");
    ASSERT_TRUE(s.waitForText(4, 21, "3")) << s.screenDump();

    s.resize(25, 80);
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(1) == kTitleLine && s.rowText(4) == "Pipe ID (inches)? 123"; }))
        << s.screenDump();
    s.send(xterm::kF10);
    s.send("\r");
    EXPECT_EQ(s.waitForEnd().status, 0);
}

TEST(TerminalStartup, DumbTerminalIsRefused) {
    PtySession s(PtySession::Options{}.set("TERM", "dumb"));
    const RunEnd end = s.waitForEnd();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 1);
    // The whole output is compared, so an escape sequence or a line end after the message would
    // fail as well.
    EXPECT_EQ(s.output(), "No DOS 2.0+");
}

}  // namespace
