// Arbitrary byte streams through the key decoder.
//
// The first byte chooses the mode (bit 0: timed or untimed) and how often
// the stream is flushed (bits 1-7: after every n-th byte, 0 = only at the
// end, as at the end of the input); the rest is what the terminal sent.
//
// Checked beyond "no crash, no undefined behaviour":
// - after the last flush nothing is held back, and no stretch of bytes
//   between flushes gives more key presses than it has bytes;
// - a flush leaves the decoder as new: the whole stream gives what fresh
//   decoders give for each stretch, and the decoder only appends to `out`
//   (collecting every byte's presses apart gives the same);
// - after a control byte, or a typed character outside a sequence, nothing
//   is held back;
// - the keys of single ASCII bytes (typed characters, control keys, Enter,
//   Backspace, Ctrl+Break) are exactly the bytes that stand outside every
//   escape sequence, in order. Where sequences start and end is told by a
//   small model of the sequence rules below, kept apart from the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/keystroke.h"
#include "platform/key_decoder.h"

namespace {

using Mode = KeyDecoder::Mode;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_key_decoder: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

// ---------------------------------------------------------------- the model

// Where escape sequences start and end, from the rules alone:
// - ESC starts one; ESC [ is CSI, ESC O is SS3, ESC ESC may prefix either
//   (Alt). Untimed, ESC and any other byte is the Esc key and that byte on
//   its own; timed, ESC and a byte below 0x80 is one Alt chord (consumed),
//   ESC and a higher byte starts a character.
// - CSI: ESC [ [ and one more byte (Linux console function keys); otherwise
//   parameter bytes 0x30-0x3F and intermediates 0x20-0x2F, ended by a final
//   byte 0x40-0x7E, or by '$' right after 1 to 16 parameter bytes that are
//   all digits. An intermediate, or a 17th parameter byte, turns the rest
//   into a discarded sequence.
// - SS3: up to 16 parameter bytes, then any byte 0x20-0x7E ends it; a 17th
//   parameter byte turns the rest into a discarded sequence.
// - A discarded sequence runs over 0x20-0x3F up to a final byte 0x40-0x7E.
// - In any sequence, a byte that does not fit (a control byte, DEL, a byte
//   above 0x7F) ends it and stands on its own.
// Bytes above 0x7F belong to characters, which end at the next ASCII byte
// at the latest, so the model lets them pass.
class SequenceModel {
public:
    explicit SequenceModel(Mode mode) : mode_(mode) {}

    // True when `b` stands on its own (outside every sequence).
    bool alone(std::uint8_t b) {
        switch (state_) {
            case kGround: return ground(b);
            case kEsc: return afterEsc(b);
            case kEscEsc:
                if (b == '[') return to(kCsi);
                if (b == 'O') return to(kSs3);
                return afterEsc(b);
            case kCsi:
                if (b == '[' && count_ == 0) return to(kLinuxFn);
                if (b >= 0x30 && b <= 0x3F) {
                    if (count_ == kMaxBody) return to(kDiscard);
                    ++count_;
                    digits_ = digits_ && b >= '0' && b <= '9';
                    return false;
                }
                if (b >= 0x40 && b <= 0x7E) return to(kGround);
                if (b == '$' && count_ > 0 && digits_) return to(kGround);
                if (b >= 0x20 && b <= 0x2F) return to(kDiscard);
                return ground(b);
            case kLinuxFn:
                if (b >= 0x40 && b <= 0x7E) return to(kGround);
                if (b >= 0x20 && b <= 0x3F) return to(kDiscard);
                return ground(b);
            case kSs3:
                if (b >= 0x30 && b <= 0x3F) {
                    if (count_ == kMaxBody) return to(kDiscard);
                    ++count_;
                    return false;
                }
                if (b >= 0x20 && b <= 0x7E) return to(kGround);
                return ground(b);
            case kDiscard:
                if (b >= 0x40 && b <= 0x7E) return to(kGround);
                if (b >= 0x20 && b <= 0x3F) return false;
                return ground(b);
        }
        return false;
    }

private:
    enum State { kGround, kEsc, kEscEsc, kCsi, kLinuxFn, kSs3, kDiscard };
    static constexpr int kMaxBody = 16;

    // Enters `s`; the byte that did it is part of a sequence.
    bool to(State s) {
        state_ = s;
        count_ = 0;
        digits_ = true;
        return false;
    }
    bool ground(std::uint8_t b) {
        if (b == 0x1B) return to(kEsc);
        to(kGround);
        return true;
    }
    bool afterEsc(std::uint8_t b) {
        if (b == '[') return to(kCsi);
        if (b == 'O') return to(kSs3);
        if (b == 0x1B) return to(kEscEsc);
        if (mode_ == Mode::kUntimed) return ground(b);
        to(kGround);  // timed: an Alt chord, or the start of a character
        return false;
    }

    Mode mode_;
    State state_ = kGround;
    int count_ = 0;
    bool digits_ = true;
};

// ---------------------------------------------------------------- single-byte keys

constexpr int kNotSingle = -1;

// The single ASCII byte a key press stands for as far as this check tells
// them apart (DEL is Backspace, LF is Enter), or kNotSingle for the Esc key,
// extended keys, Alt chords and characters above ASCII.
int singleByteOf(const KeyPress& p) {
    // The keypad's keys (its scan codes, 224 for Enter and /) come from
    // sequences, never from a single byte.
    if (p.key.scan == 55 || (p.key.scan >= 71 && p.key.scan <= 83) || p.key.scan == 224) return kNotSingle;
    if (p.position == scan::kBreak && p.mods == kModCtrl) return 0x1C;                // Ctrl+Break
    if (p.key == Keystroke{0, 3} && p.position == 3 && p.mods == kModCtrl) return 0;  // Ctrl+@
    if (p.key.ch >= 1 && p.key.ch <= 0x7E && p.key.ch != 0x1B) return p.key.ch;
    return kNotSingle;
}

int expectedSingle(std::uint8_t b) {
    if (b >= 0x80) return kNotSingle;
    if (b == 0x7F) return 8;
    if (b == 10) return 13;
    return b;
}

// ---------------------------------------------------------------- the checks

struct Stretch {
    std::size_t begin, end;  // [begin, end) of the stream
};

// One stretch through a fresh decoder, byte by byte into a fresh vector each
// time, flushed at its end; checks the model and the holding back on the way.
std::vector<KeyPress> decodeStretch(Mode mode, const std::uint8_t* bytes, const Stretch& s) {
    KeyDecoder decoder(mode);
    SequenceModel model(mode);
    std::vector<KeyPress> presses;
    std::vector<int> expected;
    for (std::size_t i = s.begin; i < s.end; ++i) {
        const std::uint8_t b = bytes[i];
        std::vector<KeyPress> one;
        decoder.feed(b, one);
        presses.insert(presses.end(), one.begin(), one.end());
        const bool alone = model.alone(b);
        if (alone && expectedSingle(b) != kNotSingle) expected.push_back(expectedSingle(b));
        const bool control = (b < 0x20 && b != 0x1B) || b == 0x7F;
        if (control || (alone && b >= 0x20 && b <= 0x7E))
            check(!decoder.waiting(), "holds bytes back after a control byte or a typed character");
    }
    decoder.flush(presses);
    check(!decoder.waiting(), "holds bytes back after a flush");
    check(presses.size() <= s.end - s.begin, "more key presses than bytes");

    std::vector<int> got;
    for (const KeyPress& p : presses)
        if (const int single = singleByteOf(p); single != kNotSingle) got.push_back(single);
    check(got == expected, "single-byte keys differ from the bytes outside sequences");
    return presses;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Mode mode = (data[0] & 1) ? Mode::kTimed : Mode::kUntimed;
    const std::size_t every = data[0] >> 1;
    const std::uint8_t* bytes = data + 1;
    const std::size_t count = size - 1;

    // The whole stream through one decoder into one vector, flushed where
    // the first byte says and at the end.
    KeyDecoder decoder(mode);
    std::vector<KeyPress> whole;
    std::vector<Stretch> stretches;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < count; ++i) {
        decoder.feed(bytes[i], whole);
        if (every != 0 && (i + 1) % every == 0) {
            decoder.flush(whole);
            stretches.push_back({begin, i + 1});
            begin = i + 1;
        }
    }
    decoder.flush(whole);
    stretches.push_back({begin, count});

    std::vector<KeyPress> pieces;
    for (const Stretch& s : stretches) {
        const std::vector<KeyPress> p = decodeStretch(mode, bytes, s);
        pieces.insert(pieces.end(), p.begin(), p.end());
    }
    check(whole == pieces, "a flush does not start the decoder afresh, or feeding is not append-only");
    return 0;
}
