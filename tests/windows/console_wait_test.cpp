// The console host's wait over a real console's input buffer (a console is
// needed: see console_screen_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "console/console_state.h"
#include "console/display.h"
#include "console/host.h"
#include "console/input_wait.h"
#include "console/keyboard.h"
#include "console/keystroke.h"
#include "console/traps.h"
#include "platform/windows/console_host.h"

namespace {

bool haveConsole() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

INPUT_RECORD keyDown(wchar_t ch, WORD vk, WORD scanCode, DWORD state = 0) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = TRUE;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.wVirtualScanCode = scanCode;
    r.Event.KeyEvent.uChar.UnicodeChar = ch;
    r.Event.KeyEvent.dwControlKeyState = state;
    return r;
}

class ConsoleWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveConsole()) {
            if (std::getenv("PIPEHEAD_NEED_CONSOLE")) FAIL() << "no console";
            GTEST_SKIP() << "no console here (scripts/test-windows runs these at a terminal)";
        }
        input_ = GetStdHandle(STD_INPUT_HANDLE);
        FlushConsoleInputBuffer(input_);
        ASSERT_EQ(host_.open(), Host::SetUp::kDone);
        console_.host = &host_;
    }
    void TearDown() override {
        console_.host = nullptr;
        if (input_) FlushConsoleInputBuffer(input_);
    }
    void write(const std::vector<INPUT_RECORD>& records) {
        for (std::size_t i = 0; i < records.size(); i += 256) {
            DWORD n = 0;
            const DWORD count = static_cast<DWORD>(std::min<std::size_t>(256, records.size() - i));
            ASSERT_TRUE(WriteConsoleInputW(input_, records.data() + i, count, &n));
            ASSERT_EQ(n, count);
        }
    }
    // The keystrokes queued now, taken.
    std::vector<Keystroke> takeAll() {
        std::vector<Keystroke> keys;
        for (Keystroke k; takeQueuedKeystroke(k);) keys.push_back(k);
        return keys;
    }

    HANDLE input_ = nullptr;
    ConsoleHost host_;
    Console console_;
    CurrentConsole current_{console_};
};

// A paste far beyond the queue's limit: the queue holds at most the limit,
// the rest waits in the console, and no key is lost or reordered.
TEST_F(ConsoleWaitTest, APasteBeyondTheLimitWaitsInTheConsoleAndLosesNoKey) {
    constexpr int kKeys = 2 * static_cast<int>(kKeyQueueLimit) + 500;
    std::vector<INPUT_RECORD> paste;
    for (int i = 0; i < kKeys; ++i) {
        const wchar_t digit = static_cast<wchar_t>(L'0' + i % 10);
        paste.push_back(keyDown(digit, static_cast<WORD>(digit), static_cast<WORD>(i % 10 == 0 ? 11 : 1 + i % 10)));
    }
    write(paste);

    // A calculator busy elsewhere lets the queue fill: the waits read up to
    // its limit and no further.
    while (keyQueueRoom() > 0 && !inputEnded()) host_.waitForInput();
    ASSERT_FALSE(inputEnded());
    host_.waitForInput();  // the queue is full: nothing is read, nothing waited for
    std::vector<Keystroke> got = takeAll();
    EXPECT_EQ(got.size(), kKeyQueueLimit) << "the queue holds no more than the limit";
    while (static_cast<int>(got.size()) < kKeys) got.push_back(waitForKeystroke());
    for (int i = 0; i < kKeys; ++i) ASSERT_EQ(got[i].ch, '0' + i % 10) << "key " << i;
}

// A resize of the buffer between two keys asks for a repaint, which the
// next key wait runs; the keys around it arrive in order.
TEST_F(ConsoleWaitTest, AResizeEventAsksForARepaint) {
    class CountingDisplay : public Display {
    public:
        void present(const Screen&) override {}
        void repaint(const Screen&) override { ++repaints; }
        int repaints = 0;
    } display;
    console().display = &display;
    INPUT_RECORD resize{};
    resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
    resize.Event.WindowBufferSizeEvent.dwSize = COORD{100, 30};
    write({keyDown(L'a', 'A', 30), resize, keyDown(L'b', 'B', 48)});
    std::vector<Keystroke> got;
    while (got.size() < 2) {
        ASSERT_TRUE(waitForKeyboard([] { return keystrokeQueued(); }));
        const auto batch = takeAll();
        got.insert(got.end(), batch.begin(), batch.end());
    }
    waitForKeyboard([] { return true; });  // a wait that begins now runs a repaint asked for
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].ch, 'a');
    EXPECT_EQ(got[1].ch, 'b');
    EXPECT_EQ(display.repaints, 1);
}

}  // namespace
