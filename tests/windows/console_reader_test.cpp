// The reader thread over a real console's input buffer (a console is
// needed: see console_screen_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "console/keyboard.h"
#include "console/keystroke.h"
#include "console/traps.h"
#include "platform/windows/console_reader.h"
#include "tests/console_reset.h"

namespace {

using namespace std::chrono_literals;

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

class ConsoleReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveConsole()) {
            if (std::getenv("PIPEHEAD_NEED_CONSOLE")) FAIL() << "no console";
            GTEST_SKIP() << "no console here (scripts/test-windows runs these at a terminal)";
        }
        input_ = GetStdHandle(STD_INPUT_HANDLE);
        FlushConsoleInputBuffer(input_);
        resetKeyboard();
        resetTraps();
        setKeyFeeder(nullptr);
        ASSERT_TRUE(reader_.openStopEvent());
    }
    void TearDown() override {
        reader_.stop();
        if (input_) FlushConsoleInputBuffer(input_);
        resetTraps();
        resetKeyboard();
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
    ConsoleReader reader_;
};

// A paste far beyond the queue's limit: the queue holds at most the limit
// and one read's worth, the rest waits in the console, and no key is lost
// or reordered.
TEST_F(ConsoleReaderTest, APasteBeyondTheLimitWaitsInTheConsoleAndLosesNoKey) {
    constexpr int kKeys = 2 * static_cast<int>(kKeyQueueLimit) + 500;
    std::vector<INPUT_RECORD> paste;
    for (int i = 0; i < kKeys; ++i) {
        const wchar_t digit = static_cast<wchar_t>(L'0' + i % 10);
        paste.push_back(keyDown(digit, static_cast<WORD>(digit), static_cast<WORD>(i % 10 == 0 ? 11 : 1 + i % 10)));
    }
    write(paste);
    reader_.start(input_);

    std::vector<Keystroke> got;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (static_cast<int>(got.size()) < kKeys && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);  // the reader fills the queue meanwhile
        const auto batch = takeAll();
        ASSERT_LE(batch.size(), kKeyQueueLimit + 64) << "the queue holds no more than the limit and one read";
        got.insert(got.end(), batch.begin(), batch.end());
    }
    ASSERT_EQ(static_cast<int>(got.size()), kKeys);
    for (int i = 0; i < kKeys; ++i) ASSERT_EQ(got[i].ch, '0' + i % 10) << "key " << i;
}

// A resize of the buffer between two keys asks for a repaint, which the
// next key wait runs; the keys around it arrive in order.
TEST_F(ConsoleReaderTest, AResizeEventAsksForARepaint) {
    int repaints = 0;
    setRepaintHandler([&repaints] { ++repaints; });
    INPUT_RECORD resize{};
    resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
    resize.Event.WindowBufferSizeEvent.dwSize = COORD{100, 30};
    write({keyDown(L'a', 'A', 30), resize, keyDown(L'b', 'B', 48)});
    reader_.start(input_);
    std::vector<Keystroke> got;
    while (got.size() < 2) {
        ASSERT_TRUE(waitForKeyboard([] { return keystrokeQueued(); }));
        const auto batch = takeAll();
        got.insert(got.end(), batch.begin(), batch.end());
    }
    waitForKeyboard([] { return true; });  // a wait that begins now runs a repaint asked for
    setRepaintHandler(nullptr);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].ch, 'a');
    EXPECT_EQ(got[1].ch, 'b');
    EXPECT_EQ(repaints, 1);
}

}  // namespace
