#include "console/keyboard.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "console/display.h"
#include "console/supplied_keys.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#else
#include <condition_variable>
#endif

namespace {

// A word that changes whenever its one sleeper should look at its condition
// again. `sleeping` spares the waker the wake-up call when nobody sleeps.
struct WakeWord {
    std::atomic<std::uint32_t> value{0};
    std::atomic<bool> sleeping{false};
};

#if defined(__linux__)

std::uint32_t* futexWord(WakeWord& w) { return reinterpret_cast<std::uint32_t*>(&w.value); }

// Returns at once when the word is no longer `seen`; otherwise when woken or
// interrupted by a signal.
void sleepUntilChanged(WakeWord& w, std::uint32_t seen) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer runs a signal's handler only when the thread next enters
    // a function it intercepts, and a futex is not one: a sleep that a signal
    // interrupts would be restarted with the handler still waiting. So here
    // the sleep ends now and then, and the caller's next look runs it.
    const timespec timeout{0, 20'000'000};
    ::syscall(SYS_futex, futexWord(w), FUTEX_WAIT_PRIVATE, seen, &timeout, nullptr, 0);
#else
    ::syscall(SYS_futex, futexWord(w), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
#endif
}

void wakeSleeper(WakeWord& w) { ::syscall(SYS_futex, futexWord(w), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

#else

std::mutex sleepMutex;
std::condition_variable sleepChanged;

void sleepUntilChanged(WakeWord& w, std::uint32_t seen) {
    std::unique_lock lock(sleepMutex);
    sleepChanged.wait(lock, [&] { return w.value.load() != seen; });
}

void wakeSleeper(WakeWord&) {
    { std::lock_guard lock(sleepMutex); }
    sleepChanged.notify_all();
}

#endif

// Waker side: the change it announces is made before the call.
void bump(WakeWord& w) {
    w.value.fetch_add(1);
    if (w.sleeping.exchange(false)) wakeSleeper(w);
}

// Sleeper side: `seen` was read before the condition was looked at, so a
// change made since then ends the sleep at once.
void sleepOn(WakeWord& w, std::uint32_t seen) {
    w.sleeping.store(true);
    if (w.value.load() == seen) sleepUntilChanged(w, seen);
    w.sleeping.store(false);
}

WakeWord keyWait;   // the calculator's wait for keys, breaks, marks, notices
WakeWord roomWait;  // the reader's wait for room in the queue

std::mutex queueMutex;
std::deque<Keystroke> queue;  // guarded by queueMutex

std::atomic<bool> endOfInput{false};
std::atomic<bool> repaintWanted{false};

std::optional<Keystroke> oneKey;
KeyFeeder feeder;
std::function<void()> repaintHandler;

// Caller holds queueMutex.
bool queueFull() { return queue.size() >= kKeyQueueLimit; }

}  // namespace

void queueKeystroke(Keystroke key) {
    {
        std::lock_guard lock(queueMutex);
        queue.push_back(key);
    }
    bump(keyWait);
}

bool takeQueuedKeystroke(Keystroke& key) {
    bool roomMade = false;
    {
        std::lock_guard lock(queueMutex);
        if (queue.empty()) return false;
        const bool wasFull = queueFull();
        key = queue.front();
        queue.pop_front();
        roomMade = wasFull && !queueFull();
    }
    if (roomMade) bump(roomWait);
    return true;
}

void discardQueuedKeystrokes() {
    {
        std::lock_guard lock(queueMutex);
        queue.clear();
    }
    bump(roomWait);
}

bool keystrokeQueued() {
    std::lock_guard lock(queueMutex);
    return !queue.empty();
}

bool waitForKeyQueueRoom(const std::atomic<bool>& quit) {
    for (;;) {
        const std::uint32_t seen = roomWait.value.load();
        if (quit.load()) return false;
        {
            std::lock_guard lock(queueMutex);
            if (!queueFull()) return true;
        }
        sleepOn(roomWait, seen);
    }
}

void releaseKeyQueueRoomWait() { bump(roomWait); }

bool oneKeyBufferFull() { return oneKey.has_value(); }
void fillOneKeyBuffer(Keystroke key) { oneKey = key; }
Keystroke takeOneKeyBuffer() {
    Keystroke key = oneKey.value_or(Keystroke{});
    oneKey.reset();
    return key;
}
void emptyOneKeyBuffer() { oneKey.reset(); }

void wakeKeyWait() { bump(keyWait); }

void signalInputEnded() {
    endOfInput = true;
    bump(keyWait);
}

bool inputEnded() { return endOfInput; }

void requestRepaint() {
    repaintWanted = true;
    bump(keyWait);
}

void setKeyFeeder(KeyFeeder f) { feeder = std::move(f); }
void setRepaintHandler(std::function<void()> handler) { repaintHandler = std::move(handler); }

bool waitForKeyboard(const std::function<bool()>& ready) {
    for (;;) {
        const std::uint32_t seen = keyWait.value.load();
        if (repaintWanted.exchange(false) && repaintHandler) repaintHandler();
        if (ready()) return true;
        if (endOfInput) return false;
        flushDisplay();  // the user sees every change before the program waits
        if (feeder) {
            if (!feeder()) endOfInput = true;
            continue;
        }
        sleepOn(keyWait, seen);
    }
}

void resetKeyboard() {
    discardQueuedKeystrokes();
    discardSuppliedKeystrokes();
    oneKey.reset();
    endOfInput = false;
    repaintWanted = false;
}
