// Turns the bytes a terminal sends into key presses (character code, scan
// code, physical key, modifiers). Nothing above this knows what a terminal
// sends.
#pragma once

#include <cstdint>
#include <vector>

#include "console/keystroke.h"

class KeyDecoder {
public:
    enum class Mode {
        kTimed,     // a terminal: a lone ESC is told from a sequence by a short timeout
        kUntimed,   // a script on standard input: no timing to go by
    };
    explicit KeyDecoder(Mode mode = Mode::kTimed) : mode_(mode) {}

    // Feeds one byte; any key presses it completes are appended to `out`.
    void feed(std::uint8_t byte, std::vector<KeyPress>& out);
    // Timed mode: no further byte came within the Esc timeout. A lone ESC
    // becomes the Esc key, an unfinished sequence is dropped whole.
    // Untimed mode: the input has ended; the same.
    void flush(std::vector<KeyPress>& out);
    // True while bytes are held back waiting for the rest of a sequence (the
    // reader then waits at most the Esc timeout for more).
    bool waiting() const;

    static constexpr int kEscTimeoutMs = 25;

private:
    Mode mode_;
    std::vector<std::uint8_t> held_;  // bytes of an unfinished sequence or UTF-8 character
};
