// Arbitrary byte streams through the key decoder.
//
// The first byte says how often the stream is flushed (after every n-th
// byte, as after a pause at a terminal; 0 = only at the end, as at the end
// of a script); the rest is what the terminal sent.
//
// Checked beyond "no crash, no undefined behaviour":
// - after the last flush nothing is held back, and no stretch of bytes
//   between flushes gives more key presses than it has bytes;
// - a flush leaves the decoder as new: the whole stream gives what fresh
//   decoders give for each stretch, and the decoder only appends to `out`
//   (collecting every byte's presses apart gives the same);
// - after a control byte, or a typed character outside a sequence, nothing
//   is held back;
// - the keys of single ASCII bytes (typed characters, Esc, control keys,
//   Enter, Backspace, Ctrl+Break) are exactly the bytes that stand outside
//   every escape sequence, in order. Where sequences start and end is told
//   by a small model of the sequence rules below, kept apart from the
//   decoder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/keystroke.h"
#include "platform/key_decoder.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_key_decoder: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

// ---------------------------------------------------------------- the model

// Where escape sequences start and end, from the rules alone:
// - ESC ESC, or ESC alone, before ESC [ (CSI) or ESC O (SS3) is part of the
//   sequence (the first of two ESC an Alt prefix). Any other ESC stands on
//   its own (the Esc key), and so does the byte after it.
// - CSI: ESC [ [ and a final byte 0x40-0x7E (Linux console function keys);
//   otherwise parameter bytes 0x30-0x3F and intermediates 0x20-0x2F, ended
//   by a final byte 0x40-0x7E, or by '$' right after 1 to 16 parameter bytes
//   that are all digits. A whole CSI sequence is consumed, key or not.
// - SS3: parameter bytes, then any byte 0x20-0x7E ends it. It names a key
//   when it has no Alt prefix, no parameter and a keypad final (M, j-y), or
//   when its final is one of A-D, E, F, H, P-S, a-d and its parameters are
//   none, a modifier m, or 1;m or ;m (m from 1 to 16, or empty after ';').
//   One that names no key stands on its own, every byte of it.
// - A 17th byte held in a CSI or SS3 turns the rest into a discarded
//   sequence, which runs over 0x20-0x3F up to a final byte 0x40-0x7E.
// - In any sequence, a byte that does not fit (a control byte, DEL, a byte
//   above 0x7F; after ESC [ [ anything but a final byte) ends it and stands
//   on its own; the bytes of the CSI or SS3 it ended stand on their own
//   before it, those of a discarded sequence are gone.
// - At a flush, a held ESC or ESC ESC stands on its own, and so does every
//   byte of an unfinished CSI or SS3; a discarded sequence is dropped.
// Bytes above 0x7F belong to characters, which end at the next ASCII byte
// at the latest, so the model lets them pass.
class SequenceModel {
public:
    // Appends to `alone` the bytes that stand on their own, as `b` shows them.
    void feed(std::uint8_t b, std::vector<std::uint8_t>& alone) {
        switch (state_) {
            case kGround: ground(b, alone); return;
            case kEsc: afterEsc(b, alone); return;
            case kEscEsc:
                if (b == '[' || b == 'O') {
                    to(b == '[' ? kCsi : kSs3, 2);
                } else {
                    alone.push_back(0x1B);
                    to(kEsc, 1);
                    afterEsc(b, alone);
                }
                return;
            case kCsi:
                if (b == '[' && held_.empty()) return to(kLinuxFn, escs_);
                if (b >= 0x40 && b <= 0x7E) return to(kGround);
                if (b == '$' && !held_.empty() && digitsOnly()) return to(kGround);
                if (b >= 0x20 && b <= 0x3F) return hold(b);
                return interrupted(b, alone);
            case kLinuxFn:
                if (b >= 0x40 && b <= 0x7E) return to(kGround);
                return interrupted(b, alone);
            case kSs3:
                if (b >= 0x30 && b <= 0x3F) return hold(b);
                if (b >= 0x20 && b <= 0x7E) {
                    if (!ss3NamesKey(b)) {
                        standAlone(alone);
                        alone.push_back(b);
                    }
                    return to(kGround);
                }
                return interrupted(b, alone);
            case kDiscard:
                if (b >= 0x40 && b <= 0x7E) return to(kGround);
                if (b >= 0x20 && b <= 0x3F) return;
                return ground(b, alone);
        }
    }

    void flush(std::vector<std::uint8_t>& alone) {
        if (state_ != kDiscard) standAlone(alone);
        to(kGround);
    }

private:
    enum State { kGround, kEsc, kEscEsc, kCsi, kLinuxFn, kSs3, kDiscard };
    static constexpr std::size_t kMaxBody = 16;

    // Enters `s`, holding `escs` ESC bytes that would stand alone if the
    // sequence named no key.
    void to(State s, int escs = 0) {
        state_ = s;
        escs_ = escs;
        held_.clear();
    }
    void hold(std::uint8_t b) {
        if (held_.size() == kMaxBody) return to(kDiscard);
        held_.push_back(b);
    }
    bool digitsOnly() const {
        for (std::uint8_t h : held_)
            if (h < '0' || h > '9') return false;
        return true;
    }
    // The held bytes of the sequence, the ESC and the introducer included.
    void standAlone(std::vector<std::uint8_t>& alone) const {
        if (state_ == kGround || state_ == kDiscard) return;
        alone.insert(alone.end(), escs_, 0x1B);
        if (state_ == kCsi || state_ == kLinuxFn) alone.push_back('[');
        if (state_ == kLinuxFn) alone.push_back('[');
        if (state_ == kSs3) alone.push_back('O');
        alone.insert(alone.end(), held_.begin(), held_.end());
    }
    void interrupted(std::uint8_t b, std::vector<std::uint8_t>& alone) {
        standAlone(alone);
        ground(b, alone);
    }
    // The SS3 rule above, over the held parameters and the final `f`.
    bool ss3NamesKey(std::uint8_t f) const {
        const std::string_view keypad = "Mjklmnopqrstuvwxy", letters = "ABCDEFHPQRSabcd";
        if (held_.empty() && escs_ == 1 && keypad.find(static_cast<char>(f)) != std::string_view::npos) return true;
        if (letters.find(static_cast<char>(f)) == std::string_view::npos) return false;
        int fields[2] = {-1, -1};  // -1: empty
        int count = held_.empty() ? 0 : 1;
        for (std::uint8_t h : held_) {
            if (h == ';') {
                if (++count > 2) return false;
            } else if (h >= '0' && h <= '9') {
                int& v = fields[count - 1];
                v = std::min((v < 0 ? 0 : v) * 10 + (h - '0'), 1000);
            } else {
                return false;
            }
        }
        const int m = count == 2 ? fields[1] : fields[0];
        if (count == 2 && fields[0] != -1 && fields[0] != 1) return false;
        return m == -1 || (m >= 1 && m <= 16);
    }
    void ground(std::uint8_t b, std::vector<std::uint8_t>& alone) {
        if (b == 0x1B) return to(kEsc, 1);
        to(kGround);
        alone.push_back(b);
    }
    void afterEsc(std::uint8_t b, std::vector<std::uint8_t>& alone) {
        if (b == '[' || b == 'O') return to(b == '[' ? kCsi : kSs3, 1);
        if (b == 0x1B) return to(kEscEsc, 2);
        alone.push_back(0x1B);
        ground(b, alone);
    }

    State state_ = kGround;
    int escs_ = 0;
    std::vector<std::uint8_t> held_;
};

// ---------------------------------------------------------------- single-byte keys

constexpr int kNotSingle = -1;

// The single ASCII byte a key press stands for as far as this check tells
// them apart (DEL is Backspace, LF is Enter), or kNotSingle for extended
// keys and characters above ASCII.
int singleByteOf(const KeyPress& p) {
    // The keypad's keys (its scan codes, 224 for Enter and /) come from
    // sequences, never from a single byte.
    if (p.key.scan == 55 || (p.key.scan >= 71 && p.key.scan <= 83) || p.key.scan == 224) return kNotSingle;
    if (p.position == scan::kBreak && p.mods == kModCtrl) return 0x1C;                // Ctrl+Break
    if (p.key == Keystroke{0, 3} && p.position == 3 && p.mods == kModCtrl) return 0;  // Ctrl+@
    if (p.key.ch >= 1 && p.key.ch <= 0x7E) return p.key.ch;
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
std::vector<KeyPress> decodeStretch(const std::uint8_t* bytes, const Stretch& s) {
    KeyDecoder decoder;
    SequenceModel model;
    std::vector<KeyPress> presses;
    std::vector<std::uint8_t> alone;
    for (std::size_t i = s.begin; i < s.end; ++i) {
        const std::uint8_t b = bytes[i];
        std::vector<KeyPress> one;
        decoder.feed(b, one);
        presses.insert(presses.end(), one.begin(), one.end());
        const std::size_t before = alone.size();
        model.feed(b, alone);
        const bool typed = alone.size() > before && alone.back() == b && b >= 0x20 && b <= 0x7E;
        const bool control = (b < 0x20 && b != 0x1B) || b == 0x7F;
        if (control || typed) check(!decoder.waiting(), "holds bytes back after a control byte or a typed character");
    }
    decoder.flush(presses);
    model.flush(alone);
    check(!decoder.waiting(), "holds bytes back after a flush");
    check(presses.size() <= s.end - s.begin, "more key presses than bytes");

    std::vector<int> expected;
    for (std::uint8_t b : alone)
        if (expectedSingle(b) != kNotSingle) expected.push_back(expectedSingle(b));
    std::vector<int> got;
    for (const KeyPress& p : presses)
        if (const int single = singleByteOf(p); single != kNotSingle) got.push_back(single);
    check(got == expected, "single-byte keys differ from the bytes outside sequences");
    return presses;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t every = data[0];
    const std::uint8_t* bytes = data + 1;
    const std::size_t count = size - 1;

    // The whole stream through one decoder into one vector, flushed where
    // the first byte says and at the end.
    KeyDecoder decoder;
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
        const std::vector<KeyPress> p = decodeStretch(bytes, s);
        pieces.insert(pieces.end(), p.begin(), p.end());
    }
    check(whole == pieces, "a flush does not start the decoder afresh, or feeding is not append-only");
    return 0;
}
