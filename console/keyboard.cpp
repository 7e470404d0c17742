#include "console/keyboard.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace {

std::mutex queueMutex;
std::condition_variable queueChanged;
std::deque<Keystroke> queue;  // guarded by queueMutex
bool wakeRequested = false;   // guarded by queueMutex
unsigned long pushes = 0;     // guarded by queueMutex; counts queued keys

std::atomic<bool> endOfInput{false};
std::atomic<bool> repaintWanted{false};

std::optional<Keystroke> oneKey;
KeyFeeder feeder;
std::function<void()> repaintHandler;

}  // namespace

void queueKeystroke(Keystroke key) {
    {
        std::lock_guard lock(queueMutex);
        queue.push_back(key);
        ++pushes;
    }
    queueChanged.notify_one();
}

bool takeQueuedKeystroke(Keystroke& key) {
    std::lock_guard lock(queueMutex);
    if (queue.empty()) return false;
    key = queue.front();
    queue.pop_front();
    return true;
}

void discardQueuedKeystrokes() {
    std::lock_guard lock(queueMutex);
    queue.clear();
}

bool keystrokeQueued() {
    std::lock_guard lock(queueMutex);
    return !queue.empty();
}

bool oneKeyBufferFull() { return oneKey.has_value(); }
void fillOneKeyBuffer(Keystroke key) { oneKey = key; }
Keystroke takeOneKeyBuffer() {
    Keystroke key = oneKey.value_or(Keystroke{});
    oneKey.reset();
    return key;
}
void emptyOneKeyBuffer() { oneKey.reset(); }

void wakeKeyWait() {
    {
        std::lock_guard lock(queueMutex);
        wakeRequested = true;
    }
    queueChanged.notify_one();
}

void signalInputEnded() {
    endOfInput = true;
    wakeKeyWait();
}

bool inputEnded() { return endOfInput; }

void requestRepaint() {
    repaintWanted = true;
    wakeKeyWait();
}

void setKeyFeeder(KeyFeeder f) { feeder = std::move(f); }
void setRepaintHandler(std::function<void()> handler) { repaintHandler = std::move(handler); }

bool waitForKeyboard(const std::function<bool()>& ready) {
    for (;;) {
        unsigned long seen;
        {
            // Noted before the condition is looked at, so a key queued
            // while it is being looked at still ends the sleep below.
            std::lock_guard lock(queueMutex);
            seen = pushes;
            wakeRequested = false;
        }
        if (repaintWanted.exchange(false) && repaintHandler) repaintHandler();
        if (ready()) return true;
        if (endOfInput) return false;
        if (feeder) {
            if (!feeder()) endOfInput = true;
            continue;
        }
        std::unique_lock lock(queueMutex);
        queueChanged.wait(lock, [seen] { return wakeRequested || pushes != seen; });
    }
}

void resetKeyboard() {
    discardQueuedKeystrokes();
    oneKey.reset();
    endOfInput = false;
    repaintWanted = false;
    std::lock_guard lock(queueMutex);
    wakeRequested = false;
}
