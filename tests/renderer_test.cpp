// The terminal renderer's bytes: only changed cells, the cursor placed once
// per run, SGR only when the pen changes, no reliance on the terminal's own
// wrapping or scrolling, glyphs for control codes, and a terminal that goes
// away. (What a terminal makes of the bytes is checked end to end.)
#include "platform/renderer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "console/console_state.h"
#include "console/display.h"
#include "console/input_wait.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/cursor_move.h"
#include "tests/terminal_model.h"

namespace {

// As the console does it: present (or repaint), then the dirty rows cleared,
// then a wait for a key, which brings the terminal up to date.
void show(Display& display) {
    console().display = &display;
    presentScreen();
    flushDisplay();
    console().display = nullptr;
}
void showRepaint(Display& display) {
    console().display = &display;
    repaintScreen();
    flushDisplay();
    console().display = nullptr;
}

// The screen model as a console starts it: blank cells in 7 on 0, cursor
// 1,1, hidden, nothing dirty.
void blankScreen() { theScreen() = Screen{}; }

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC), 0); }
    void TearDown() override {
        for (int fd : pipe_)
            if (fd >= 0) ::close(fd);
    }
    Console console_;
    CurrentConsole current_{console_};

    // Everything written since the last call.
    std::string written() {
        std::string s;
        char buf[8192];
        ssize_t n;
        while ((n = ::read(pipe_[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
        return s;
    }

    // A renderer that has taken the terminal over (cursor hidden).
    TerminalRenderer& start(RendererOptions options = {}) {
        renderer_.emplace(pipe_[1], theScreen(), options);
        show(*renderer_);
        written();
        return *renderer_;
    }

    void put(int row, int col, std::string_view text) {
        theScreen().row = row;
        theScreen().col = col;
        screenWriteRun(text);
    }

    int pipe_[2] = {-1, -1};
    std::optional<TerminalRenderer> renderer_;
};

TEST_F(RendererTest, TakesTheTerminalOverWithoutDrawingAnything) {
    TerminalRenderer r(pipe_[1], theScreen(), {});
    show(r);
    const std::string out = written();
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos) << "the cursor is hidden";
    EXPECT_EQ(out, "\x1b[?25l") << "nor is the cursor moved";
}

TEST_F(RendererTest, SendsOnlyWhatChanged) {
    TerminalRenderer& r = start();
    put(5, 10, "abc");
    show(r);
    EXPECT_EQ(written(), "\x1b[5;10H\x1b[0;37;40mabc");
    // The same text again changes nothing on the screen: nothing is sent.
    put(5, 10, "abc");
    show(r);
    EXPECT_EQ(written(), "");
    // One changed cell in the middle of a row: the cursor, after the "c",
    // goes back two cells, the shortest way there.
    put(5, 11, "X");
    show(r);
    EXPECT_EQ(written(), "\x1b[2DX");
}

TEST_F(RendererTest, PlacesTheCursorOncePerRunAndSetsThePenOnlyWhenItChanges) {
    TerminalRenderer& r = start();
    theScreen().currentAttribute.fg = 11;
    put(1, 1, "ab");
    put(1, 20, "cd");
    put(2, 1, "ef");
    theScreen().currentAttribute.fg = 12;
    put(2, 3, "g");
    put(2, 6, "h");
    show(r);
    // Two unchanged blanks are written again: shorter than a placement. The
    // cursor moves the shortest way: forward on its row, CR LF to the next.
    EXPECT_EQ(written(), "\x1b[1;1H\x1b[0;96;40mab\x1b[17Ccd\r\nef\x1b[91mg  h");
}

TEST_F(RendererTest, ColoursInTheTextPaletteOrderAndBlink) {
    // Text colour number -> SGR: blue and red, cyan and brown change places
    // against the ANSI order.
    const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    TerminalRenderer& r = start();
    put(1, 1, "x");  // the pen is known from here on, in colour 7
    show(r);
    written();
    for (int colour = 0; colour < 16; ++colour) {
        theScreen().currentAttribute.fg = static_cast<std::uint8_t>(colour);
        put(3, colour + 1, "#");
        show(r);
        const std::string out = written();
        EXPECT_NE(out.find("\x1b[" + std::to_string(expected[colour]) + "m"), std::string::npos)
            << "colour " << colour << ": " << out;
    }
    theScreen().currentAttribute.blink = true;
    put(4, 1, "b");
    show(r);
    EXPECT_NE(written().find("\x1b[5m"), std::string::npos);
    theScreen().currentAttribute.blink = false;
    put(4, 2, "n");
    show(r);
    EXPECT_NE(written().find("\x1b[25m"), std::string::npos);
}

TEST_F(RendererTest, NoColourOptionSendsNoColourCodes) {
    TerminalRenderer& r = start(RendererOptions{false, true});
    theScreen().currentAttribute.fg = 14;
    put(1, 1, "yellow");
    theScreen().currentAttribute.fg = 11;
    put(2, 1, "cyan");
    screenClear();
    put(1, 1, "after the clear");
    show(r);
    const std::string out = written();
    EXPECT_EQ(out, "\x1b[0m\x1b[H\x1b[2Jafter the clear");
    EXPECT_EQ(theScreen().at(1, 1).attr.fg, 11) << "the model keeps its colours";
}

TEST_F(RendererTest, ClearBlanksTheWholeTerminalInBlackAndDrawsNoBlanks) {
    TerminalRenderer& r = start();
    put(7, 1, "old text");
    show(r);
    written();
    theScreen().currentAttribute.fg = 14;
    screenClear();
    show(r);
    EXPECT_EQ(written(), "\x1b[H\x1b[2J") << "the pen is black-backed already; blanks need no drawing";
}

TEST_F(RendererTest, NeverReliesOnTheTerminalWrappingOrScrolling) {
    TerminalRenderer& r = start();
    put(5, 79, "abcd");  // wraps in the model from column 80 to the next row
    show(r);
    EXPECT_EQ(written(), "\x1b[5;79H\x1b[0;37;40mab\x1b[6;1Hcd");
    // A scroll of the model redraws what moved; the terminal gets no line end.
    theScreen().row = 25;
    theScreen().col = 1;
    screenLineEnd();
    show(r);
    const std::string out = written();
    EXPECT_EQ(out.find('\n'), std::string::npos);
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_NE(out.find("\x1b[4;79Hab\x1b[5;1Hcd"), std::string::npos) << out;
}

TEST_F(RendererTest, TypedKeyIsOneByteWhereTheVisibleCursorStands) {
    TerminalRenderer& r = start();
    put(4, 1, "Pipe ID (inches)? ");
    theScreen().cursorVisible = true;
    show(r);
    written();
    screenWriteRun("5");
    show(r);
    EXPECT_EQ(written(), "5");
    // A jump of the visible cursor hides it while cells are drawn.
    put(10, 40, "result");
    theScreen().row = 4;
    theScreen().col = 20;
    show(r);
    EXPECT_EQ(written(), "\x1b[?25l\x1b[10;40Hresult\x1b[4;20H\x1b[?25h");
}

TEST_F(RendererTest, ControlCodesAreSentAsGlyphs) {
    TerminalRenderer& utf8 = start();
    put(1, 1, std::string("\x01\x1b\x9b\x7f\0", 5));
    show(utf8);
    std::string out = written();
    EXPECT_NE(out.find("☺←¢⌂"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x01'), std::string::npos);
    EXPECT_EQ(out.find("\x1b\x9b"), std::string::npos);

    blankScreen();
    TerminalRenderer& ascii = start(RendererOptions{true, false});
    put(1, 1, std::string("\x01\x1b\x9b\x7f\0", 5));
    show(ascii);
    out = written();
    EXPECT_NE(out.find("????"), std::string::npos) << out;
    for (unsigned char c : out) EXPECT_LT(c, 0x80);
}

TEST(CellGlyph, EveryCodeIsAVisibleTextAndNeverAControl) {
    EXPECT_EQ(cellGlyph(0, true), " ");
    EXPECT_EQ(cellGlyph('A', true), "A");
    EXPECT_EQ(cellGlyph(1, true), "☺");
    EXPECT_EQ(cellGlyph(127, true), "⌂");
    EXPECT_EQ(cellGlyph(1, false), "?");
    EXPECT_EQ(cellGlyph(0, false), " ");
    EXPECT_EQ(cellGlyph('~', false), "~");
    for (int code = 0; code < 256; ++code) {
        for (bool utf8 : {true, false}) {
            const std::string_view g = cellGlyph(static_cast<std::uint8_t>(code), utf8);
            ASSERT_FALSE(g.empty()) << code;
            for (unsigned char c : g) ASSERT_TRUE(c >= 32 && c != 127 && (utf8 || c < 128)) << code;
        }
    }
}

TEST_F(RendererTest, TerminalThatIsGoneEndsTheInputAndIsNotWrittenAgain) {
    ::signal(SIGPIPE, SIG_IGN);
    TerminalRenderer& r = start();
    ::close(pipe_[0]);
    pipe_[0] = -1;
    put(1, 1, "lost");
    show(r);
    EXPECT_TRUE(r.broken());
    EXPECT_TRUE(inputEnded()) << "the next key wait ends the program";
    put(2, 1, "more");
    show(r);
    EXPECT_TRUE(r.broken());
}

TEST_F(RendererTest, RepaintDrawsEverythingFromAnUnknownTerminal) {
    TerminalRenderer& r = start();
    theScreen().currentAttribute.fg = 11;
    put(1, 1, "title");
    theScreen().currentAttribute.fg = 7;
    put(3, 2, "x");
    show(r);
    written();
    showRepaint(r);
    EXPECT_EQ(written(), "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J\x1b[96mtitle\x1b[3;2H\x1b[37mx");
}

// Where the renderer leaves the terminal's cursor: a hidden cursor is not
// moved about (the drawing places it where it needs it), and a shown one is
// taken the last short way by writing the cells it passes over again.
TEST_F(RendererTest, HiddenCursorIsNotMovedUntilItIsShown) {
    TerminalRenderer& r = start();
    put(5, 10, "abc");
    show(r);
    EXPECT_EQ(written(), "\x1b[5;10H\x1b[0;37;40mabc");
    // A wipe that changes no cell and a locate: the cursor, hidden, is not placed.
    put(6, 1, "      ");
    theScreen().row = 7;
    theScreen().col = 1;
    show(r);
    EXPECT_EQ(written(), "");
    // Shown, it goes where the model has it.
    theScreen().row = 9;
    theScreen().col = 5;
    theScreen().cursorVisible = true;
    show(r);
    EXPECT_EQ(written(), "\x1b[9;5H\x1b[?25h");
}

TEST_F(RendererTest, ShownCursorAfterAPromptIsReachedOverItsBlank) {
    TerminalRenderer& r = start();
    put(5, 1, "Length (feet)? ");
    theScreen().cursorVisible = true;
    show(r);
    // The blank after "?" looks the same drawn or not: one byte instead of a placement.
    EXPECT_EQ(written(), "\x1b[5;1H\x1b[0;37;40mLength (feet)? \x1b[?25h");
    // Far away, the cursor is placed.
    theScreen().row = 20;
    theScreen().col = 30;
    show(r);
    EXPECT_EQ(written(), "\x1b[20;30H");
}

// Where the terminal erases in its default background, a clear and a
// repaint paint every cell of the terminal black themselves; with NO_COLOR
// nothing is painted, as nothing is coloured.
TEST_F(RendererTest, ClearAndRepaintPaintTheBlanksWhereTheEraseIsNotBlack) {
    std::string painted;
    for (int r = 1; r <= kScreenRows; ++r) painted += (r > 1 ? "\r\n" : "") + std::string(kScreenCols, ' ');
    struct Case {
        const char* name;
        RendererOptions options;
        bool repaint;
        std::string bytes;
    } cases[] = {
        {"clear, erase in black", {true, true, false}, false, "\x1b[H\x1b[2Jx"},
        {"clear, erase not black", {true, true, true}, false, "\x1b[H\x1b[2J" + painted + "\x1b[1;1Hx"},
        {"clear, not black, NO_COLOR", {false, true, true}, false, "\x1b[H\x1b[2Jx"},
        {"repaint, erase in black", {true, true, false}, true, "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2Jx"},
        {"repaint, erase not black",
         {true, true, true},
         true,
         "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J" + painted + "\x1b[1;1Hx"},
        {"repaint, not black, NO_COLOR", {false, true, true}, true, "\x1b[?25l\x1b[0m\x1b[H\x1b[2Jx"},
    };
    for (const Case& c : cases) {
        blankScreen();
        TerminalRenderer& r = start(c.options);
        put(1, 1, "x");
        show(r);  // the pen is known from here on
        written();
        screenClear();
        put(1, 1, "x");
        if (c.repaint)
            showRepaint(r);
        else
            show(r);
        const std::string out = written();
        EXPECT_EQ(out, c.bytes) << c.name;
        TerminalModel terminal;
        terminal.feed(out);
        if (!c.options.colour) continue;
        for (int row = 1; row <= kScreenRows; ++row)
            for (int col = 1; col <= kScreenCols; ++col) ASSERT_EQ(terminal.at(row, col).bg, 0) << c.name;
    }
}

// An environment variable set for the time of a test, then as it was.
class EnvSetting {
public:
    explicit EnvSetting(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~EnvSetting() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void set(const char* value) {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The TERMs whose erase is painted, and NO_COLOR, as the program reads them.
TEST(TerminalRendererOptions, PaintTheBlanksForScreensTerminalNamesOnly) {
    struct Case {
        const char* term;
        bool paints;
    } cases[] = {
        {"screen", true},
        {"screen-256color", true},
        {"screen.xterm-256color", true},
        {"xterm-256color", false},
        {"tmux-256color", false},
        {"screenish", false},
        {"linux", false},
        {"", false},
        {nullptr, false},
    };
    EnvSetting term("TERM"), noColour("NO_COLOR");
    noColour.set(nullptr);
    for (const Case& c : cases) {
        term.set(c.term);
        EXPECT_EQ(terminalRendererOptions().paintBlanks, c.paints) << (c.term ? c.term : "(unset)");
        EXPECT_TRUE(terminalRendererOptions().colour);
    }
    noColour.set("1");
    EXPECT_FALSE(terminalRendererOptions().colour);
}

// A terminal that takes nothing for a while holds nothing up: what it did
// not take is kept, and once it reads again it gets the rest and then the
// newest screen, which is the model's.
TEST_F(RendererTest, TerminalThatTakesNothingGetsTheNewestScreenWhenItReadsAgain) {
    ASSERT_GT(::fcntl(pipe_[1], F_SETPIPE_SZ, 4096), 0);
    TerminalRenderer r(pipe_[1], theScreen(), {});
    std::size_t filler = 0;
    const std::string nuls(512, '\0');
    for (ssize_t n; (n = ::write(pipe_[1], nuls.data(), nuls.size())) > 0;) filler += static_cast<std::size_t>(n);
    for (int i = 0; i < 40; ++i) {
        theScreen().currentAttribute.fg = static_cast<std::uint8_t>(i % 16);
        put(i % 25 + 1, 1, std::string(79, static_cast<char>('A' + i % 26)));
        show(r);  // returns at once: the terminal takes nothing
    }
    std::string out;
    for (int round = 0; round < 100; ++round) {
        const std::string got = written();
        if (got.empty() && round > 0) break;
        out += got;
        show(r);  // the next key wait, woken when the terminal reads again
    }
    ASSERT_GT(out.size(), filler);
    EXPECT_EQ(out.find_first_not_of('\0'), filler) << "the filler, then the frames";
    TerminalModel terminal;
    terminal.feed(std::string_view(out).substr(filler));
    EXPECT_EQ(terminal, fullPaint(theScreen()).second) << terminal.dump();
    EXPECT_FALSE(r.broken());
}

// The shortest single move wins; the first found of two as short.
TEST(CursorMove, TakesTheShortestWayThere) {
    struct Case {
        int fromRow, fromCol, row, col;
        const char* bytes;
    } cases[] = {
        {5, 10, 5, 9, "\b"},            // one back: BS
        {5, 10, 5, 1, "\r"},            // to the row start: CR
        {5, 2, 5, 1, "\b"},             // BS, as short as CR
        {5, 10, 6, 1, "\r\n"},          // the next row's start: CR LF
        {5, 10, 5, 12, "\x1b[2C"},      // forward
        {5, 10, 5, 11, "\x1b[C"},       // forward one: no count
        {5, 10, 5, 3, "\x1b[7D"},       // back
        {5, 10, 2, 10, "\x1b[3A"},      // up
        {5, 10, 6, 10, "\x1b[B"},       // down one
        {5, 10, 7, 3, "\x1b[7;3H"},     // another row and column: CUP
        {1, 1, 1, 75, "\x1b[74C"},      // far along the row: CUF, shorter than CUP
        {3, 80, 24, 80, "\x1b[21B"},    // down in the last column
        {0, 0, 1, 1, "\x1b[1;1H"},      // not known: CUP only
        {0, 0, 25, 80, "\x1b[25;80H"},  //
        {12, 0, 12, 1, "\x1b[12;1H"},   // a column not known is not known
        {25, 80, 1, 1, "\x1b[1;1H"},    //
    };
    for (const Case& c : cases)
        EXPECT_EQ(cursorMove(c.fromRow, c.fromCol, c.row, c.col), c.bytes)
            << c.fromRow << "," << c.fromCol << " -> " << c.row << "," << c.col;
}

}  // namespace
