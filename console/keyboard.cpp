/*
 * Passes keystrokes, first in, first out, through a queue held by the current console.
 */
#include "console/keyboard.h"

#include "console/console_state.h"

void queueKeystroke(Keystroke key) { console().queue.push_back(key); }

bool takeQueuedKeystroke(Keystroke& key) {
    auto& queue = console().queue;
    if (queue.empty()) return false;
    key = queue.front();
    queue.pop_front();
    return true;
}

void discardQueuedKeystrokes() { console().queue.clear(); }
bool keystrokeQueued() { return !console().queue.empty(); }
// The size test keeps the unsigned subtraction from wrapping: 4000 waiting give 96, 4097 give 0.
std::size_t keyQueueRoom() {
    const std::size_t size = console().queue.size();
    return size >= kKeyQueueLimit ? 0 : kKeyQueueLimit - size;
}
