// Keys from a script on standard input: one key press decoded and
// intercepted each time the console's wait asks for one, so a key acts with
// the traps as they stand when the program reaches it, not when it was read.
#include "platform/headless/headless.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include "console/console.h"
#include "console/display.h"
#include "console/input_wait.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/traps.h"
#include "tests/console_fixture.h"

namespace {

void noHandler() {}

class HeadlessInputTest : public ::testing::Test {
protected:
    void TearDown() override {
        console_.host = nullptr;
        host_.reset();
        if (fd_ >= 0) ::close(fd_);
    }
    // Standard input holding `script`, then its end.
    void script(std::string_view bytes) {
        int p[2];
        ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
        ASSERT_EQ(::write(p[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(p[1]);
        fd_ = p[0];
        host_ = std::make_unique<HeadlessHost>(fd_);
        console_.host = host_.get();
    }
    int fd_ = -1;
    std::unique_ptr<HeadlessHost> host_;
    Console console_;
    CurrentConsole current_{console_};
};

TEST_F(HeadlessInputTest, ReadsAKeyOnlyWhenOneIsAwaited) {
    script("ab\x1b[21~");
    EXPECT_EQ(waitForKeystroke(), (Keystroke{'a', 30}));
    EXPECT_FALSE(keystrokeQueued()) << "the b is not taken before it is asked for";
    // F10 armed after the script was written, before its F10 is reached.
    trapFunctionKey(10, noHandler);
    enableFunctionKey(10);
    EXPECT_EQ(waitForKeystroke().ch, 'b');
    EXPECT_FALSE(eventIsPending());
    try {
        waitForKeystroke();
        ADD_FAILURE() << "the end of the input ends the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_TRUE(eventIsPending()) << "the script's F10 met the armed trap";
}

TEST_F(HeadlessInputTest, TwoKeysFromOneByteAreTakenOneAtATime) {
    // ESC and a byte that starts no sequence: the Esc key, then that byte.
    script("\x1bx");
    EXPECT_EQ(waitForKeystroke().ch, 27);
    EXPECT_FALSE(keystrokeQueued());
    EXPECT_EQ(waitForKeystroke().ch, 'x');
}

}  // namespace
