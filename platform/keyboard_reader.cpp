#include "platform/keyboard_reader.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "console/keyboard.h"
#include "console/traps.h"

namespace {

constexpr int kInterruptSignal = SIGURG;
constexpr std::size_t kReadBytes = 256;  // at most this many keys past the queue's limit

void onInterrupt(int) {}

void installInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the interrupted call returns EINTR
    ::sigaction(kInterruptSignal, &sa, nullptr);
}

// The signals the reader takes; the thread starts with all of them blocked.
void openReaderSignals() {
    sigset_t open;
    sigemptyset(&open);
    for (int signo : {kInterruptSignal, SIGTTIN, SIGTTOU, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS})
        sigaddset(&open, signo);
    ::pthread_sigmask(SIG_UNBLOCK, &open, nullptr);
}

// The reader and the calculator take turns: the reader hands a key over and
// blocks in its next read before the calculator needs the CPU. Held on one
// CPU, the hand-off's wake-up stays on that CPU, which costs far less than
// one sent to another (about half the CPU time of a typed key). The CPU is
// the caller's, so it is one the process may use.
void holdCallerAndReaderOnOneCpu() {
    const int cpu = ::sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
}

void sleepMicroseconds(long us) {
    timespec ts{0, us * 1000};
    ::nanosleep(&ts, nullptr);
}

}  // namespace

KeyboardReader::~KeyboardReader() { stop(); }

void KeyboardReader::start(int ttyFd) {
    tty_ = ttyFd;
    stopping_ = false;
    finished_ = false;
    installInterruptHandler();
    holdCallerAndReaderOnOneCpu();  // the thread inherits it
    // Created with every signal blocked, so none reaches it before run()
    // opens the few it takes.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void KeyboardReader::stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    releaseKeyQueueRoomWait();
    interruptUntilFinished();
    thread_.join();
}

// The thread may be blocked in a read, a poll or the wait for room; the
// signal ends each with EINTR. It is sent again until the thread has gone,
// for one that came between the thread's look at stopping_ and its call.
void KeyboardReader::interruptUntilFinished() {
    while (!finished_.load()) {
        ::pthread_kill(thread_.native_handle(), kInterruptSignal);
        for (int i = 0; i < 20 && !finished_.load(); ++i) sleepMicroseconds(50);
    }
}

void KeyboardReader::run() {
    openReaderSignals();
    while (!stopping_.load() && waitForKeyQueueRoom(stopping_) && readOnce()) {}
    // After the end of the input the thread waits for the stop (each of its
    // signals ends a pause), so it ends when the program's use of it does.
    while (!stopping_.load()) ::pause();
    finished_ = true;
}

// One read of the terminal (after the Esc timeout's wait, if the decoder
// holds the start of a sequence). False once the input has ended.
bool KeyboardReader::readOnce() {
    if (decoder_.waiting() && !waitForTheRestOfASequence()) return true;
    std::uint8_t buf[kReadBytes];
    const ssize_t n = ::read(tty_, buf, sizeof buf);
    if (n > 0) {
        decodeAndIntercept(buf, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && errno == EINTR) return true;
    if (n < 0 && errno == EAGAIN) {
        // A descriptor someone made non-blocking: wait, do not spin.
        pollfd p{tty_, POLLIN, 0};
        ::poll(&p, 1, -1);
        return true;
    }
    endOfInput();  // end of file, EIO (hangup), or another error
    return false;
}

// True when more bytes (or the end) can be read; false when the Esc timeout
// passed first (the held bytes are then flushed) or a signal came.
bool KeyboardReader::waitForTheRestOfASequence() {
    pollfd p{tty_, POLLIN, 0};
    const int ready = ::poll(&p, 1, KeyDecoder::kEscTimeoutMs);
    if (ready == 0) flushDecoder();
    return ready > 0;
}

// Each press is intercepted as soon as its last byte is decoded.
void KeyboardReader::decodeAndIntercept(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        decoder_.feed(bytes[i], presses_);
        interceptDecoded();
    }
}

void KeyboardReader::flushDecoder() {
    decoder_.flush(presses_);
    interceptDecoded();
}

void KeyboardReader::interceptDecoded() {
    for (const KeyPress& p : presses_) interceptKeyPress(p);
    presses_.clear();
}

void KeyboardReader::endOfInput() {
    flushDecoder();
    signalInputEnded();
}
