/*
 * Keeps a first-in, first-out key queue and, apart from it, a single key that refilling
 * overwrites.
 */
#include "console/keyboard.h"

#include <deque>
#include <optional>

namespace {

std::deque<Keystroke> queue;
std::optional<Keystroke> oneKey;

}  // namespace

void queueKeystroke(Keystroke key) { queue.push_back(key); }

bool takeQueuedKeystroke(Keystroke& key) {
    if (queue.empty()) return false;
    key = queue.front();
    queue.pop_front();
    return true;
}

void discardQueuedKeystrokes() { queue.clear(); }
bool keystrokeQueued() { return !queue.empty(); }
// queueKeystroke does not check the limit; past it, the unsigned subtraction would wrap without
// this test.
std::size_t keyQueueRoom() { return queue.size() >= kKeyQueueLimit ? 0 : kKeyQueueLimit - queue.size(); }

bool oneKeyBufferFull() { return oneKey.has_value(); }
void fillOneKeyBuffer(Keystroke key) { oneKey = key; }
Keystroke takeOneKeyBuffer() {
    // An empty buffer gives a default Keystroke, not an error.
    Keystroke key = oneKey.value_or(Keystroke{});
    oneKey.reset();
    return key;
}
void emptyOneKeyBuffer() { oneKey.reset(); }
