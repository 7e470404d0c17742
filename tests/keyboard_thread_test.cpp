// The keyboard queue fed from another thread, as the terminal's reader
// thread feeds it: keys arrive in order, the wait sleeps without using CPU,
// and a break or a trap event wakes it. Then the reader itself over a pipe:
// a paste far beyond the queue's limit stays in the pipe until the
// calculator takes keys, trapped keys are marked when read, a lone Esc
// times out, the end of the input and a stop end the thread.
#ifndef _WIN32  // the reader over a pipe is the terminal's
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#ifndef _WIN32
#include "platform/keyboard_reader.h"
#endif
#include "tests/console_fixture.h"

namespace {

using namespace std::chrono_literals;

class ThreadedKeyboardTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        setKeyFeeder(nullptr);  // keys come from a reader thread only
    }
    void TearDown() override {
        if (reader_.joinable()) reader_.join();
        ConsoleTest::TearDown();
    }
    template <class F>
    void startReader(F body) {
        reader_ = std::thread(body);
    }
    static double threadCpuSeconds() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }

private:
    std::thread reader_;
};

TEST_F(ThreadedKeyboardTest, KeysPressedOnAnotherThreadArriveInOrder) {
    startReader([] {
        for (char c : std::string("pipe")) {
            std::this_thread::sleep_for(1ms);
            interceptKeyPress(keys::ch(static_cast<std::uint8_t>(c)));
        }
    });
    std::string got;
    for (int i = 0; i < 4; ++i) got += static_cast<char>(waitForKeystroke().ch);
    EXPECT_EQ(got, "pipe");
}

TEST_F(ThreadedKeyboardTest, WaitingForAKeyUsesNoCpu) {
    startReader([] {
        std::this_thread::sleep_for(300ms);
        interceptKeyPress(keys::ch('x'));
    });
    const double before = threadCpuSeconds();
    EXPECT_EQ(waitForKeystroke().ch, 'x');
    EXPECT_LT(threadCpuSeconds() - before, 0.03) << "a waiting reader must sleep, not spin";
}

TEST_F(ThreadedKeyboardTest, BreakFromTheReaderEndsTheWaitAndDiscardsKeys) {
    startReader([] {
        std::this_thread::sleep_for(20ms);
        interceptKeyPress(keys::ctrlBreak());
    });
    EXPECT_EQ(runToEnd([] { (void)waitForKeystroke(); }), 0);
}

TEST_F(ThreadedKeyboardTest, TrapEventWakesAKeyWaitLoopThatSleeps) {
    int runs = 0;
    static int* counter = &runs;
    trapFunctionKey(10, [] { ++*counter; });
    enableFunctionKey(10);
    startReader([] {
        std::this_thread::sleep_for(20ms);
        interceptKeyPress(keys::f10());
    });
    const double before = threadCpuSeconds();
    waitForKeyOrEvent();
    pollEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_LT(threadCpuSeconds() - before, 0.03);
}

TEST_F(ThreadedKeyboardTest, EndOfInputFromTheReaderEndsTheProgram) {
    startReader([] {
        std::this_thread::sleep_for(10ms);
        signalInputEnded();
    });
    EXPECT_EQ(runToEnd([] { (void)waitForKeystroke(); }), 0);
}

TEST_F(ThreadedKeyboardTest, ManyPressesRacingPollsRunTheHandlerOncePerPoll) {
    static std::atomic<int> runs{0};
    runs = 0;
    trapFunctionKey(10, [] { ++runs; });
    enableFunctionKey(10);
    startReader([] {
        for (int i = 0; i < 2000; ++i) interceptKeyPress(i % 2 ? keys::f10() : keys::ch('a'));
        interceptKeyPress(keys::ch('z'));
    });
    int polls = 0;
    int letters = 0;
    for (;;) {
        pollEvents();
        ++polls;
        const Keystroke k = waitForKeystroke();
        if (k.ch == 'z') break;
        ++letters;
    }
    pollEvents();
    EXPECT_EQ(letters, 1000) << "no ordinary key is lost or invented";
    EXPECT_GE(runs.load(), 1);
    EXPECT_LE(runs.load(), polls + 1);
    EXPECT_FALSE(eventIsPending());
}

// ------------------------------------------------------------ the reader over a pipe
#ifndef _WIN32

class ReaderOverPipe : public ThreadedKeyboardTest {
protected:
    void SetUp() override {
        ThreadedKeyboardTest::SetUp();
        ASSERT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
        reader_.start(fds_[0]);
    }
    void TearDown() override {
        reader_.stop();
        // A writer still blocked on a full pipe gets EPIPE once nobody reads.
        ::close(fds_[0]);
        if (writer_.joinable()) writer_.join();
        if (fds_[1] >= 0) ::close(fds_[1]);
        ThreadedKeyboardTest::TearDown();
    }
    void send(std::string_view bytes) {
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void closeWriteEnd() {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    // Waits (at most 5 s) until `done` holds.
    static bool eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
        return done();
    }

    int fds_[2] = {-1, -1};
    KeyboardReader reader_;
    std::thread writer_;
};

TEST_F(ReaderOverPipe, PasteFarBeyondTheLimitWaitsInThePipeAndLosesNoKey) {
    constexpr std::size_t kPaste = 50 * kKeyQueueLimit;
    const std::size_t pipeBytes = static_cast<std::size_t>(::fcntl(fds_[1], F_GETPIPE_SZ));
    std::string paste;
    for (std::size_t i = 0; i < kPaste; ++i) paste += static_cast<char>('a' + i % 26);
    std::atomic<std::size_t> written{0};
    writer_ = std::thread([&] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        for (std::size_t at = 0; at < paste.size();) {
            const ssize_t n = ::write(fds_[1], paste.data() + at, std::min<std::size_t>(4096, paste.size() - at));
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
            written = at;
        }
    });
    // The calculator takes nothing: the writer stalls once the queue is at
    // its limit (plus one read) and the pipe is full.
    std::size_t seen = 0;
    for (int quiet = 0; quiet < 20; std::this_thread::sleep_for(10ms)) {
        const std::size_t now = written.load();
        quiet = now == seen ? quiet + 1 : 0;
        seen = now;
    }
    EXPECT_LT(seen, kPaste) << "the reader took the whole paste into memory";
    EXPECT_LE(seen, pipeBytes + kKeyQueueLimit + 256);

    std::string got;
    while (got.size() < kPaste) got += static_cast<char>(waitForKeystroke().ch);
    EXPECT_TRUE(got == paste) << "keys lost or reordered";
    EXPECT_EQ(written.load(), kPaste);
}

TEST_F(ReaderOverPipe, TrappedKeyBehindQueuedKeysIsMarkedWhenRead) {
    static int runs = 0;
    runs = 0;
    trapFunctionKey(10, [] { ++runs; });
    enableFunctionKey(10);
    send("12\x1b[21~3");  // F10 as xterm sends it, between digits
    ASSERT_TRUE(eventually([] { return eventIsPending(); })) << "F10 waits for the calculator to take keys";
    pollEvents();
    EXPECT_EQ(runs, 1);
    std::string got;
    for (int i = 0; i < 3; ++i) got += static_cast<char>(waitForKeystroke().ch);
    EXPECT_EQ(got, "123");
}

TEST_F(ReaderOverPipe, LoneEscBecomesTheEscKeyAfterItsTimeout) {
    send("\x1b");
    const Keystroke k = waitForKeystroke();
    EXPECT_EQ(k.ch, 27);
    EXPECT_EQ(k.scan, scan::kEsc);
}

TEST_F(ReaderOverPipe, EndOfInputEndsTheProgramAtTheNextWait) {
    send("7");
    closeWriteEnd();
    EXPECT_EQ(waitForKeystroke().ch, '7');
    EXPECT_EQ(runToEnd([] { (void)waitForKeystroke(); }), 0);
    EXPECT_TRUE(inputEnded());
}

TEST_F(ReaderOverPipe, StopEndsABlockedReadAndNothingIsReadAfterIt) {
    std::this_thread::sleep_for(20ms);  // the reader is in its read
    reader_.stop();
    send("late");
    char buf[8];
    EXPECT_EQ(::read(fds_[0], buf, sizeof buf), 4) << "bytes sent after the stop stay for whoever reads next";
    EXPECT_FALSE(keystrokeQueued());
}

#endif

}  // namespace
