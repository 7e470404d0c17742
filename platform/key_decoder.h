// Turns the bytes a terminal sends into key presses (character code, scan
// code, physical key, modifiers). Nothing above this knows what a terminal
// sends.
#pragma once

#include <cstdint>
#include <vector>

#include "console/keystroke.h"

// A terminal and a script on standard input are decoded alike: ESC and a
// byte that cannot continue a sequence are the Esc key and that byte, so
// Esc held back by a multiplexer and sent together with the next key typed
// still erases the entry before that key.
class KeyDecoder {
public:
    // Feeds one byte; any key presses it completes are appended to `out`.
    void feed(std::uint8_t byte, std::vector<KeyPress>& out);
    // No further byte came within the Esc timeout (a terminal), or the input
    // has ended (a script). A lone ESC becomes the Esc key, ESC [ and ESC O
    // alone the Esc key and that character; an unfinished sequence is
    // dropped whole.
    void flush(std::vector<KeyPress>& out);
    // True while bytes are held back waiting for the rest of a sequence (the
    // reader then waits at most the Esc timeout for more).
    bool waiting() const;

    static constexpr int kEscTimeoutMs = 25;

private:
    enum class State : std::uint8_t {
        kGround,   // between keys
        kEsc,      // ESC seen
        kEscEsc,   // ESC ESC seen: an Alt prefix if a sequence follows
        kCsi,      // ESC [ and parameter bytes
        kLinuxFn,  // ESC [ [ (Linux console F1..F5)
        kSs3,      // ESC O and parameter bytes
        kDiscard,  // an unknown or too long sequence, consumed up to its final byte
        kUtf8,     // the first bytes of a UTF-8 character
    };

    void ground(std::uint8_t byte, std::vector<KeyPress>& out);
    void afterEsc(std::uint8_t byte, std::vector<KeyPress>& out);
    void afterEscEsc(std::uint8_t byte, std::vector<KeyPress>& out);
    void inCsi(std::uint8_t byte, std::vector<KeyPress>& out);
    void inLinuxFn(std::uint8_t byte, std::vector<KeyPress>& out);
    void inSs3(std::uint8_t byte, std::vector<KeyPress>& out);
    void inDiscard(std::uint8_t byte, std::vector<KeyPress>& out);
    void inUtf8(std::uint8_t byte, std::vector<KeyPress>& out);
    void startUtf8(std::uint8_t lead);
    void abortAndRedo(std::uint8_t byte, std::vector<KeyPress>& out);
    void enter(State state, bool alt = false);
    std::uint8_t altMods() const { return alt_ ? kModAlt : 0; }

    std::vector<std::uint8_t> held_;  // bytes of an unfinished sequence or UTF-8 character
    State state_ = State::kGround;
    bool alt_ = false;  // the sequence was prefixed by an ESC (Alt held)
};
