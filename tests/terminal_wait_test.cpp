// The terminal host's wait over a pipe, as the console uses it: keys arrive
// in order, the wait sleeps without using CPU, Ctrl+\ and F10 take effect as
// the wait reads them, a paste far beyond the queue's limit stays in the pipe
// until the calculator takes keys, a lone Esc times out, the end of the input
// ends the program, and a signal's notice wakes the wait.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "platform/terminal/terminal_host.h"
#include "tests/console_fixture.h"

namespace {

using namespace std::chrono_literals;

class TerminalWaitTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ASSERT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
        host_ = std::make_unique<TerminalHost>(fds_[0]);
        console().host = host_.get();
    }
    void TearDown() override {
        console().host = nullptr;
        // A writer still blocked on a full pipe gets EPIPE once nobody reads.
        ::close(fds_[0]);
        if (writer_.joinable()) writer_.join();
        if (fds_[1] >= 0) ::close(fds_[1]);
        host_.reset();
        ConsoleTest::TearDown();
    }
    void send(std::string_view bytes) {
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void closeWriteEnd() {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    static double threadCpuSeconds() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
    static std::size_t queued() { return kKeyQueueLimit - keyQueueRoom(); }

    int fds_[2] = {-1, -1};
    std::unique_ptr<TerminalHost> host_;
    std::thread writer_;
};

TEST_F(TerminalWaitTest, KeysArriveInOrder) {
    writer_ = std::thread([this] {
        for (char c : std::string("pipe")) send(std::string_view(&c, 1));
    });
    std::string got;
    for (int i = 0; i < 4; ++i) got += static_cast<char>(waitForKeystroke().ch);
    EXPECT_EQ(got, "pipe");
}

TEST_F(TerminalWaitTest, WaitingForAKeyUsesNoCpu) {
    writer_ = std::thread([this] {
        std::this_thread::sleep_for(300ms);  // the time the wait is measured over
        send("x");
    });
    const double before = threadCpuSeconds();
    EXPECT_EQ(waitForKeystroke().ch, 'x');
    EXPECT_LT(threadCpuSeconds() - before, 0.03) << "a waiting program must sleep, not spin";
}

TEST_F(TerminalWaitTest, CtrlBackslashEndsTheWaitAndDiscardsKeys) {
    send("\x1c");
    EXPECT_EQ(runToEnd([] { (void)waitForKeystroke(); }), 0);
    EXPECT_FALSE(keystrokeQueued());
}

TEST_F(TerminalWaitTest, TrapEventWakesAKeyWaitLoopThatSleeps) {
    static int runs = 0;
    runs = 0;
    trapFunctionKey(10, [] { ++runs; });
    enableFunctionKey(10);
    writer_ = std::thread([this] { send("\x1b[21~"); });
    const double before = threadCpuSeconds();
    waitForKeyOrEvent();
    pollEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_LT(threadCpuSeconds() - before, 0.03);
}

TEST_F(TerminalWaitTest, TrappedKeyBehindQueuedKeysIsMarkedWhenRead) {
    static int runs = 0;
    runs = 0;
    trapFunctionKey(10, [] { ++runs; });
    enableFunctionKey(10);
    send("12\x1b[21~3");  // F10 as xterm sends it, between digits
    EXPECT_EQ(waitForKeystroke().ch, '1');
    EXPECT_TRUE(eventIsPending()) << "every byte the wait found was read and intercepted";
    pollEvents();
    EXPECT_EQ(runs, 1);
    std::string got;
    for (int i = 0; i < 2; ++i) got += static_cast<char>(waitForKeystroke().ch);
    EXPECT_EQ(got, "23");
}

TEST_F(TerminalWaitTest, ManyPressesBetweenPollsRunTheHandlerOncePerPoll) {
    static int runs = 0;
    runs = 0;
    trapFunctionKey(10, [] { ++runs; });
    enableFunctionKey(10);
    std::string keys;
    for (int i = 0; i < 2000; ++i) keys += i % 2 ? "\x1b[21~" : "a";
    keys += 'z';
    writer_ = std::thread([this, keys] { send(keys); });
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
    EXPECT_GE(runs, 1);
    EXPECT_LE(runs, polls + 1);
    EXPECT_FALSE(eventIsPending());
}

TEST_F(TerminalWaitTest, PasteFarBeyondTheLimitWaitsInThePipeAndLosesNoKey) {
    constexpr std::size_t kPaste = 50 * kKeyQueueLimit;
    std::string paste;
    for (std::size_t i = 0; i < kPaste; ++i) paste += static_cast<char>('a' + i % 26);
    writer_ = std::thread([this, &paste] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        for (std::size_t at = 0; at < paste.size();) {
            const ssize_t n = ::write(fds_[1], paste.data() + at, std::min<std::size_t>(4096, paste.size() - at));
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    });
    std::string got;
    std::size_t most = 0;
    while (got.size() < kPaste) {
        got += static_cast<char>(waitForKeystroke().ch);
        most = std::max(most, queued());
    }
    EXPECT_GT(most, 0u) << "keys typed ahead are queued";
    EXPECT_LE(most, kKeyQueueLimit) << "the wait took more than the queue's limit into memory";
    EXPECT_TRUE(got == paste) << "keys lost or reordered";
}

TEST_F(TerminalWaitTest, AFullQueueIsNotAddedTo) {
    for (std::size_t i = 0; i < kKeyQueueLimit; ++i) queueKeystroke(Keystroke{'q', 16});
    send("late");
    host_->lookForTypedKeys();
    EXPECT_EQ(queued(), kKeyQueueLimit);
    char buf[8];
    EXPECT_EQ(::read(fds_[0], buf, sizeof buf), 4) << "the bytes stay in the pipe while the queue is full";
}

TEST_F(TerminalWaitTest, LoneEscBecomesTheEscKeyAfterItsTimeout) {
    send("\x1b");
    const Keystroke k = waitForKeystroke();
    EXPECT_EQ(k.ch, 27);
    EXPECT_EQ(k.scan, scan::kEsc);
}

TEST_F(TerminalWaitTest, EndOfInputEndsTheProgramAtTheNextWait) {
    send("7");
    closeWriteEnd();
    EXPECT_EQ(waitForKeystroke().ch, '7');
    EXPECT_EQ(runToEnd([] { (void)waitForKeystroke(); }), 0);
    EXPECT_TRUE(inputEnded());
}

// The handlers write the wake pipe; a resize sent while the program waits
// for a key repaints the screen at that wait, and the key still arrives.
TEST_F(TerminalWaitTest, AResizeWakesTheWaitAndRepaints) {
    ASSERT_EQ(host_->guard(), Host::SetUp::kDone);
    const int before = display_.repaints;
    writer_ = std::thread([this, waiting = ::pthread_self()] {
        ::pthread_kill(waiting, SIGWINCH);  // to the program's one thread, as a resize comes
        while (display_.repaints.load() == 0) std::this_thread::sleep_for(1ms);
        send("k");
    });
    EXPECT_EQ(waitForKeystroke().ch, 'k');
    EXPECT_EQ(display_.repaints - before, 1);
}

}  // namespace
