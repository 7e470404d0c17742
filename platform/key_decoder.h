// Turns the bytes a terminal sends into key presses (character code, scan
// code, physical key, modifiers). Nothing above this knows what a terminal
// sends.
#pragma once

#include <cstdint>
#include <vector>

#include "console/keystroke.h"

// A terminal and a script on standard input are decoded alike: ESC and a
// byte that cannot continue a sequence are the Esc key and that byte, and a
// sequence that names no key is the keys it was made of, so Esc held back by
// a multiplexer and sent together with the next keys typed still erases the
// entry before those keys, and none of them is lost.
class KeyDecoder {
public:
    // Feeds one byte; any key presses it completes are appended to `out`.
    void feed(std::uint8_t byte, std::vector<KeyPress>& out);
    // No further byte came within the Esc timeout (a terminal), or the input
    // has ended (a script). A lone ESC becomes the Esc key; an unfinished
    // sequence becomes the keys it was made of (ESC O 5: Esc, O, 5), except
    // one too long for any key, which is dropped.
    void flush(std::vector<KeyPress>& out);
    // True while bytes are held back waiting for the rest of a sequence (the
    // terminal host's wait then holds on at most the Esc timeout for more).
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
        kDiscard,  // a too long sequence, consumed up to its final byte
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
    void typeHeldBytes(std::vector<KeyPress>& out) const;
    void hold(std::uint8_t byte);
    void enter(State state, bool alt = false);
    std::uint8_t altMods() const { return alt_ ? kModAlt : 0; }

    std::vector<std::uint8_t> held_;  // bytes of an unfinished sequence or UTF-8 character
    State state_ = State::kGround;
    bool alt_ = false;  // the sequence was prefixed by an ESC (Alt held)
};
