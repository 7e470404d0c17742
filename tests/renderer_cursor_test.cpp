// Where the renderer leaves the terminal's cursor: a hidden cursor is not
// moved about (the drawing places it where it needs it), and a shown one is
// taken the last short way by writing the cells it passes over again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/screen.h"
#include "platform/renderer.h"

namespace {

class RendererCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        screenReset();
        ASSERT_EQ(::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC), 0);
    }
    void TearDown() override {
        for (int fd : pipe_) ::close(fd);
    }
    std::string written() {
        std::string s;
        char buf[4096];
        for (ssize_t n; (n = ::read(pipe_[0], buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
        return s;
    }
    void put(int row, int col, std::string_view text) {
        theScreen.row = row;
        theScreen.col = col;
        screenWriteRun(text);
    }
    int pipe_[2] = {-1, -1};
};

TEST_F(RendererCursorTest, HiddenCursorIsNotMovedUntilItIsShown) {
    TerminalRenderer r(pipe_[1], theScreen, {});
    r.present(theScreen);
    written();
    put(5, 10, "abc");
    r.present(theScreen);
    EXPECT_EQ(written(), "\x1b[5;10H\x1b[0;37;40mabc");
    // A wipe that changes no cell and a locate: the cursor, hidden, is not placed.
    put(6, 1, "      ");
    theScreen.row = 7;
    theScreen.col = 1;
    r.present(theScreen);
    EXPECT_EQ(written(), "");
    // Shown, it goes where the model has it.
    theScreen.row = 9;
    theScreen.col = 5;
    theScreen.cursorVisible = true;
    r.present(theScreen);
    EXPECT_EQ(written(), "\x1b[9;5H\x1b[?25h");
}

TEST_F(RendererCursorTest, ShownCursorAfterAPromptIsReachedOverItsBlank) {
    TerminalRenderer r(pipe_[1], theScreen, {});
    r.present(theScreen);
    written();
    put(5, 1, "Length (feet)? ");
    theScreen.cursorVisible = true;
    r.present(theScreen);
    // The blank after "?" looks the same drawn or not: one byte instead of a placement.
    EXPECT_EQ(written(), "\x1b[5;1H\x1b[0;37;40mLength (feet)? \x1b[?25h");
    // Far away, the cursor is placed.
    theScreen.row = 20;
    theScreen.col = 30;
    r.present(theScreen);
    EXPECT_EQ(written(), "\x1b[20;30H");
}

}  // namespace
