// Key decoding: the bytes a terminal sends, turned into key presses.
//
// Sequences understood (ESC 0x1B, CSI = ESC [, SS3 = ESC O; m is the xterm
// modifier parameter 1 + (Shift 1, Alt 2, Ctrl 4), ignored bits above):
//
//   Up Down Right Left   CSI A B C D, SS3 A B C D, CSI 1;m A..D, SS3 m A..D
//                        rxvt: CSI a..d Shift, SS3 a..d Ctrl
//   Home End             CSI H F, SS3 H F, CSI 1~ 7~ (Home), CSI 4~ 8~ (End)
//   Ins Del PgUp PgDn    CSI 2~ 3~ 5~ 6~
//   F1..F4               SS3 P..S, SS3 m P..S, CSI 1;m P..S, CSI 11~..14~
//   F5..F12              CSI 15~ 17~ 18~ 19~ 20~ 21~ 23~ 24~
//   F1..F5               Linux console: CSI [ A..E
//   Shift+F3..F10        rxvt and Linux console: CSI 25~ 26~ 28~ 29~ 31~..34~
//                        (their Shift+F1/F2, CSI 23~ 24~, read as F11/F12)
//   n~ keys with m       CSI n;m ~
//   rxvt modified n~     CSI n^ Ctrl, CSI n@ Ctrl+Shift, CSI n$ Shift
//   Shift+Tab            CSI Z
//   keypad (application) SS3 M Enter, SS3 j..y * + , - . / 0..9
//   keypad 5, Num Lock off  CSI E, SS3 E (xterm's Begin key)
//   Alt+<sequence>       ESC before any of the above (rxvt sends Alt+F10 so)
//
// Keys and the codes they reach the queue with (position = physical key):
//   extended keys as platform/key_codes.h gives them (the Windows console's
//       keys share that table); the cursor and editing keys {0, own scan
//       code} with any modifier: Up 72, Down 80, Right 77, Left 75, Home 71,
//       End 79, PgUp 73, PgDn 81, Ins 82, Del 83, keypad 5 76 (so a modified
//       Left arrow still takes a character back)
//   keypad in application mode: its character with the keypad's scan code
//       (digits 71..83 as on the keypad, * 55, - 74, + 78), Enter {13, 224}
//
// Esc: ESC and a byte that neither starts a sequence ('[', 'O') nor prefixes
// one (a second ESC) is the Esc key, then that byte decoded on its own;
// ESC ESC and such a byte is two Esc keys and the byte. A terminal sends
// Alt+letter the same way, but a multiplexer (tmux, screen) holds a typed
// Esc back and sends it together with the next key, and an entry must not
// lose the Esc that erases it: so Alt chords of typed characters are never
// produced here. Only ESC before a whole key sequence is Alt.
//
// Rules for what is not a key:
// - A CSI sequence ends at its final byte (0x40..0x7E) after parameter bytes
//   (0x30..0x3F) and intermediates (0x20..0x2F). One exception: rxvt's
//   shifted keys end in '$' (an intermediate byte), so '$' right after
//   digits ends the sequence; no terminal sends such an intermediate in key
//   input, and waiting for another final byte would eat the next key typed.
//   SS3 shifts one character: any byte 0x20..0x7E after its parameters ends
//   it.
// - A sequence that never names a key is the keys it was made of, as if each
//   byte had been typed alone: ESC O 5 cut by a pause, by Enter or by the end
//   of input is Esc, O and 5, and so is ESC O 5 z (z names nothing). A
//   multiplexer sends a typed Esc together with the keys after it, and those
//   keys must not be lost.
// - One exception: a whole CSI sequence, ended by its final byte, that names
//   no key is dropped. Terminals send such sequences for keys and reports
//   this decoder does not know (modifyOtherKeys, bracketed paste left on by
//   another program, mouse or device reports), and those must neither erase
//   an entry nor type into it.
// - A sequence longer than kMaxBody bytes names no key either, but is held no
//   longer: it is consumed up to its final byte and dropped, so memory stays
//   bounded and none of it shows as typing.
// - A byte below 0x20, DEL or a byte above 0x7F inside a sequence ends it:
//   the sequence gives its keys as above and the byte is decoded as if none
//   had been open (an ESC starts the next sequence, a CR is Enter). No typed
//   byte is lost.
// - UTF-8 characters become their code page 437 code or are dropped; a
//   malformed character is dropped and the byte that broke it is decoded
//   anew, so following ASCII is never eaten.
#include "platform/key_decoder.h"

#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/key_codes.h"

namespace {

// ---------------------------------------------------------------- key codes

constexpr KeyCodes kUp = cursorKey(scan::kUp), kDown = cursorKey(scan::kDown);
constexpr KeyCodes kRight = cursorKey(scan::kRight), kLeft = cursorKey(scan::kLeft);
constexpr KeyCodes kHome = cursorKey(scan::kHome), kEnd = cursorKey(scan::kEnd);
constexpr KeyCodes kInsert = cursorKey(scan::kInsert), kDelete = cursorKey(scan::kDelete);
constexpr KeyCodes kPageUp = cursorKey(scan::kPageUp), kPageDown = cursorKey(scan::kPageDown);
constexpr KeyCodes kCentre = cursorKey(scan::kCentre);

// ---------------------------------------------------------------- sequence tables

// Sequences told apart by their final byte (CSI and SS3 each have a table).
struct FinalKey {
    char final;
    KeyCodes codes;
    std::uint8_t impliedMods;
};

constexpr FinalKey kCsiFinals[] = {
    {'A', kUp, 0},
    {'B', kDown, 0},
    {'C', kRight, 0},
    {'D', kLeft, 0},
    {'H', kHome, 0},
    {'F', kEnd, 0},
    {'P', functionKey(1), 0},
    {'Q', functionKey(2), 0},
    {'R', functionKey(3), 0},
    {'S', functionKey(4), 0},
    {'Z', kModifiedTab, kModShift},
    {'E', kCentre, 0},  // xterm: keypad 5 with Num Lock off
    // rxvt: Shift+arrows
    {'a', kUp, kModShift},
    {'b', kDown, kModShift},
    {'c', kRight, kModShift},
    {'d', kLeft, kModShift},
};

constexpr FinalKey kSs3Finals[] = {
    {'A', kUp, 0},
    {'B', kDown, 0},
    {'C', kRight, 0},
    {'D', kLeft, 0},
    {'H', kHome, 0},
    {'F', kEnd, 0},
    {'P', functionKey(1), 0},
    {'Q', functionKey(2), 0},
    {'R', functionKey(3), 0},
    {'S', functionKey(4), 0},
    {'E', kCentre, 0},  // xterm in application cursor mode: keypad 5 with Num Lock off
    // rxvt: Ctrl+arrows
    {'a', kUp, kModCtrl},
    {'b', kDown, kModCtrl},
    {'c', kRight, kModCtrl},
    {'d', kLeft, kModCtrl},
};

// Linux console: CSI [ A..E are F1..F5.
constexpr FinalKey kLinuxFinals[] = {
    {'A', functionKey(1), 0}, {'B', functionKey(2), 0}, {'C', functionKey(3), 0},
    {'D', functionKey(4), 0}, {'E', functionKey(5), 0},
};

// CSI n ~ (and rxvt's n ^, n @, n $): the key numbered n.
struct NumberedKey {
    int number;
    KeyCodes codes;
    std::uint8_t impliedMods;
};

constexpr NumberedKey kNumberedKeys[] = {
    {1, kHome, 0},
    {2, kInsert, 0},
    {3, kDelete, 0},
    {4, kEnd, 0},
    {5, kPageUp, 0},
    {6, kPageDown, 0},
    {7, kHome, 0},
    {8, kEnd, 0},
    {11, functionKey(1), 0},
    {12, functionKey(2), 0},
    {13, functionKey(3), 0},
    {14, functionKey(4), 0},
    {15, functionKey(5), 0},
    {17, functionKey(6), 0},
    {18, functionKey(7), 0},
    {19, functionKey(8), 0},
    {20, functionKey(9), 0},
    {21, functionKey(10), 0},
    {23, functionKey(11), 0},
    {24, functionKey(12), 0},
    // rxvt and the Linux console: Shift+F3..F10
    {25, functionKey(3), kModShift},
    {26, functionKey(4), kModShift},
    {28, functionKey(5), kModShift},
    {29, functionKey(6), kModShift},
    {31, functionKey(7), kModShift},
    {32, functionKey(8), kModShift},
    {33, functionKey(9), kModShift},
    {34, functionKey(10), kModShift},
};

// rxvt's finals for the numbered keys and the modifiers they stand for.
struct NumberedFinal {
    char final;
    std::uint8_t mods;
};
constexpr NumberedFinal kNumberedFinals[] = {
    {'^', kModCtrl},
    {'@', kModCtrl | kModShift},
    {'$', kModShift},
};

// Longest parameter text kept (the longest real one, "34;16", has 5 bytes).
constexpr std::size_t kMaxBody = 16;

// ---------------------------------------------------------------- parameters

// Parameters of a sequence: at most two numbers separated by ';'. An empty
// parameter is -1. False for anything else (private markers '<' '=' '>' '?',
// sub-parameters with ':', a third parameter).
struct Params {
    int value[2] = {-1, -1};
    int count = 0;
};

bool parseParams(const std::vector<std::uint8_t>& body, Params& p) {
    if (body.empty()) return true;
    p.count = 1;
    for (std::uint8_t b : body) {
        if (b == ';') {
            if (p.count == 2) return false;
            ++p.count;
        } else if (b >= '0' && b <= '9') {
            int& v = p.value[p.count - 1];
            v = v < 0 ? b - '0' : v * 10 + (b - '0');
            if (v > 9999) v = 9999;  // far beyond any key number; stays unknown
        } else {
            return false;
        }
    }
    return true;
}

// The xterm modifier parameter m as KeyModifier bits (empty means none).
std::optional<std::uint8_t> modifierBits(int m) {
    if (m < 0) return 0;
    if (m < 1 || m > 16) return std::nullopt;
    return static_cast<std::uint8_t>((m - 1) & (kModShift | kModAlt | kModCtrl));
}

template <std::size_t N>
const FinalKey* findFinal(const FinalKey (&table)[N], std::uint8_t final) {
    for (const FinalKey& f : table)
        if (static_cast<std::uint8_t>(f.final) == final) return &f;
    return nullptr;
}

// A sequence whose final byte names the key: no parameter, "1;m" (or ";m"),
// and for SS3 also a lone "m".
std::optional<KeyPress> decodeLetterKey(const FinalKey* key, const Params& p, bool ss3, std::uint8_t extraMods) {
    if (key == nullptr) return std::nullopt;
    int m = -1;
    if (p.count == 2 && (p.value[0] == -1 || p.value[0] == 1)) {
        m = p.value[1];
    } else if (p.count == 1 && ss3) {
        m = p.value[0];
    } else if (p.count != 0) {
        return std::nullopt;
    }
    const auto mods = modifierBits(m);
    if (!mods) return std::nullopt;
    return extendedPress(key->codes, static_cast<std::uint8_t>(key->impliedMods | *mods | extraMods));
}

// CSI n ~ / CSI n;m ~ and rxvt's CSI n ^ / n @ / n $.
std::optional<KeyPress> decodeNumberedKey(std::uint8_t final, const Params& p, std::uint8_t extraMods) {
    if (p.count == 0 || p.value[0] < 0) return std::nullopt;
    const NumberedKey* key = nullptr;
    for (const NumberedKey& k : kNumberedKeys)
        if (k.number == p.value[0]) key = &k;
    if (key == nullptr) return std::nullopt;

    std::optional<std::uint8_t> mods;
    if (final == '~') {
        mods = modifierBits(p.count == 2 ? p.value[1] : -1);
    } else if (p.count == 1) {
        for (const NumberedFinal& f : kNumberedFinals)
            if (static_cast<std::uint8_t>(f.final) == final) mods = f.mods;
    }
    if (!mods) return std::nullopt;
    return extendedPress(key->codes, static_cast<std::uint8_t>(key->impliedMods | *mods | extraMods));
}

// `extraMods` is Alt when an ESC came before the sequence.
std::optional<KeyPress> decodeCsi(const std::vector<std::uint8_t>& body, std::uint8_t final, std::uint8_t extraMods) {
    Params p;
    if (!parseParams(body, p)) return std::nullopt;
    if (final == '~' || final == '^' || final == '@' || final == '$') return decodeNumberedKey(final, p, extraMods);
    return decodeLetterKey(findFinal(kCsiFinals, final), p, false, extraMods);
}

// The keypad in application mode (SS3 M Enter, SS3 j..y * + , - . / 0..9):
// the keypad's own keys, so an entry ends on the keypad Enter and takes its
// digits whatever mode the terminal was left in. Each keeps the keypad's scan
// code; Enter and / are the keys the enhanced keyboard reports with 224.
std::optional<KeyPress> applicationKeypad(std::uint8_t final) {
    struct Pad {
        char final, ch;
        std::uint8_t scanCode;
    };
    static constexpr Pad kPad[] = {
        {'M', 13, 224},  {'j', '*', 55}, {'k', '+', 78}, {'l', ',', 83}, {'m', '-', 74}, {'n', '.', 83},
        {'o', '/', 224}, {'p', '0', 82}, {'q', '1', 79}, {'r', '2', 80}, {'s', '3', 81}, {'t', '4', 75},
        {'u', '5', 76},  {'v', '6', 77}, {'w', '7', 71}, {'x', '8', 72}, {'y', '9', 73},
    };
    for (const Pad& k : kPad)
        if (k.final == static_cast<char>(final))
            return KeyPress{Keystroke{static_cast<std::uint8_t>(k.ch), k.scanCode}, k.scanCode, 0};
    return std::nullopt;
}

std::optional<KeyPress> decodeSs3(const std::vector<std::uint8_t>& body, std::uint8_t final, std::uint8_t extraMods) {
    Params p;
    if (!parseParams(body, p)) return std::nullopt;
    if (body.empty() && extraMods == 0)
        if (const auto key = applicationKeypad(final)) return key;
    return decodeLetterKey(findFinal(kSs3Finals, final), p, true, extraMods);
}

bool allDigits(const std::vector<std::uint8_t>& body) {
    if (body.empty()) return false;
    for (std::uint8_t b : body)
        if (b < '0' || b > '9') return false;
    return true;
}

bool isParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// ---------------------------------------------------------------- single bytes

// Scan codes of the printable ASCII characters on a US keyboard: each row
// gives the scan code of its first key and the unshifted and shifted
// characters of its keys in order.
struct KeyRow {
    std::uint8_t firstScan;
    const char* plain;
    const char* shifted;
};
constexpr KeyRow kKeyRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {57, " ", " "},
};

constexpr std::array<std::uint8_t, 128> buildAsciiScan() {
    std::array<std::uint8_t, 128> t{};
    for (const KeyRow& row : kKeyRows) {
        for (int i = 0; row.plain[i] != '\0'; ++i) {
            const auto s = static_cast<std::uint8_t>(row.firstScan + i);
            t[static_cast<std::uint8_t>(row.plain[i])] = s;
            t[static_cast<std::uint8_t>(row.shifted[i])] = s;
        }
    }
    return t;
}
constexpr std::array<std::uint8_t, 128> kAsciiScan = buildAsciiScan();

KeyPress ordinaryPress(std::uint8_t ch, std::uint8_t scanCode, std::uint8_t mods = 0) {
    return KeyPress{Keystroke{ch, scanCode}, scanCode, mods};
}

const KeyPress kEscPress = ordinaryPress(27, scan::kEsc);

// The key a byte below 128 (other than ESC) stands for.
KeyPress asciiPress(std::uint8_t b) {
    switch (b) {
        case 0: return KeyPress{Keystroke{0, 3}, 3, kModCtrl};  // Ctrl+@: extended {0, 3}
        case 8:
        case 127: return ordinaryPress(8, scan::kBackspace);
        case 9: return ordinaryPress(9, scan::kTab);
        case 10:
        case 13: return ordinaryPress(13, scan::kEnter);
        case 28: return KeyPress{Keystroke{0, 0}, scan::kBreak, kModCtrl};  // Ctrl+\ is Ctrl+Break
        case 29: return ordinaryPress(29, kAsciiScan[']'], kModCtrl);
        case 30: return ordinaryPress(30, kAsciiScan['6'], kModCtrl);
        case 31: return ordinaryPress(31, kAsciiScan['-'], kModCtrl);
        default: break;
    }
    if (b < 32) return ordinaryPress(b, kAsciiScan['a' + b - 1], kModCtrl);  // Ctrl+letter
    return ordinaryPress(b, kAsciiScan[b]);
}

// ---------------------------------------------------------------- UTF-8

int utf8Length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;  // ASCII, a continuation byte, an overlong or out-of-range lead
}

// Whether `b` may follow the bytes held so far (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
bool utf8Continues(const std::vector<std::uint8_t>& held, std::uint8_t b) {
    if (b < 0x80 || b > 0xBF) return false;
    if (held.size() == 1) {
        switch (held[0]) {
            case 0xE0: return b >= 0xA0;
            case 0xED: return b <= 0x9F;
            case 0xF0: return b >= 0x90;
            case 0xF4: return b <= 0x8F;
            default: break;
        }
    }
    return true;
}

std::uint32_t utf8CodePoint(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    std::uint32_t cp = bytes[0] & kLeadMask[bytes.size()];
    for (std::size_t i = 1; i < bytes.size(); ++i) cp = (cp << 6) | (bytes[i] & 0x3Fu);
    return cp;
}

}  // namespace

// ---------------------------------------------------------------- the decoder

void KeyDecoder::enter(State state, bool alt) {
    state_ = state;
    alt_ = alt;
    held_.clear();
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<KeyPress>& out) {
    switch (state_) {
        case State::kGround: ground(byte, out); break;
        case State::kEsc: afterEsc(byte, out); break;
        case State::kEscEsc: afterEscEsc(byte, out); break;
        case State::kCsi: inCsi(byte, out); break;
        case State::kLinuxFn: inLinuxFn(byte, out); break;
        case State::kSs3: inSs3(byte, out); break;
        case State::kDiscard: inDiscard(byte, out); break;
        case State::kUtf8: inUtf8(byte, out); break;
    }
}

void KeyDecoder::flush(std::vector<KeyPress>& out) {
    switch (state_) {
        case State::kEsc: out.push_back(kEscPress); break;
        case State::kEscEsc:
            out.push_back(kEscPress);
            out.push_back(kEscPress);
            break;
        case State::kCsi:
        case State::kLinuxFn:
        case State::kSs3: typeHeldBytes(out); break;
        default: break;  // a too long sequence or an unfinished character is dropped
    }
    enter(State::kGround);
}

bool KeyDecoder::waiting() const { return state_ != State::kGround; }

// A sequence that named no key: each of its bytes as the key it is alone
// (every held byte is printable ASCII).
void KeyDecoder::typeHeldBytes(std::vector<KeyPress>& out) const {
    if (alt_) out.push_back(kEscPress);
    out.push_back(kEscPress);
    out.push_back(asciiPress(state_ == State::kSs3 ? 'O' : '['));
    if (state_ == State::kLinuxFn) out.push_back(asciiPress('['));
    for (std::uint8_t b : held_) out.push_back(asciiPress(b));
}

void KeyDecoder::abortAndRedo(std::uint8_t byte, std::vector<KeyPress>& out) {
    if (state_ == State::kCsi || state_ == State::kLinuxFn || state_ == State::kSs3) typeHeldBytes(out);
    enter(State::kGround);
    ground(byte, out);
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<KeyPress>& out) {
    if (byte == 27) {
        enter(State::kEsc);
    } else if (byte < 0x80) {
        out.push_back(asciiPress(byte));
    } else {
        startUtf8(byte);
    }
}

void KeyDecoder::afterEsc(std::uint8_t byte, std::vector<KeyPress>& out) {
    if (byte == '[') {
        enter(State::kCsi);
    } else if (byte == 'O') {
        enter(State::kSs3);
    } else if (byte == 27) {
        enter(State::kEscEsc);
    } else {
        out.push_back(kEscPress);
        abortAndRedo(byte, out);
    }
}

void KeyDecoder::afterEscEsc(std::uint8_t byte, std::vector<KeyPress>& out) {
    if (byte == '[') {
        enter(State::kCsi, true);
    } else if (byte == 'O') {
        enter(State::kSs3, true);
    } else {
        // No sequence follows: the first ESC was the Esc key, the second
        // may still start one with this byte.
        out.push_back(kEscPress);
        enter(State::kEsc);
        afterEsc(byte, out);
    }
}

// Holds a parameter or intermediate byte; past kMaxBody the sequence is too
// long for any key and is consumed without being held.
void KeyDecoder::hold(std::uint8_t byte) {
    if (held_.size() == kMaxBody) {
        state_ = State::kDiscard;
    } else {
        held_.push_back(byte);
    }
}

void KeyDecoder::inCsi(std::uint8_t byte, std::vector<KeyPress>& out) {
    const bool rxvtShifted = byte == '$' && allDigits(held_);
    if (byte == '[' && held_.empty()) {
        state_ = State::kLinuxFn;
    } else if (isFinalByte(byte) || rxvtShifted) {
        // A whole sequence: a key, or a terminal's key or report that is
        // not known here, dropped.
        if (const auto press = decodeCsi(held_, byte, altMods())) out.push_back(*press);
        enter(State::kGround);
    } else if (isParameterByte(byte) || isIntermediateByte(byte)) {
        hold(byte);
    } else {
        abortAndRedo(byte, out);
    }
}

void KeyDecoder::inLinuxFn(std::uint8_t byte, std::vector<KeyPress>& out) {
    if (isFinalByte(byte)) {
        if (const FinalKey* key = findFinal(kLinuxFinals, byte)) out.push_back(extendedPress(key->codes, altMods()));
        enter(State::kGround);
    } else {
        abortAndRedo(byte, out);  // ESC [ [ takes no parameters
    }
}

void KeyDecoder::inSs3(std::uint8_t byte, std::vector<KeyPress>& out) {
    if (isParameterByte(byte)) {
        hold(byte);
    } else if (byte >= 0x20 && byte < 0x7F) {
        // SS3 shifts exactly one character: whatever it is ends the sequence.
        if (const auto press = decodeSs3(held_, byte, altMods())) {
            out.push_back(*press);
        } else {
            typeHeldBytes(out);
            out.push_back(asciiPress(byte));
        }
        enter(State::kGround);
    } else {
        abortAndRedo(byte, out);
    }
}

void KeyDecoder::inDiscard(std::uint8_t byte, std::vector<KeyPress>& out) {
    if (isFinalByte(byte)) {
        enter(State::kGround);
    } else if (!isParameterByte(byte) && !isIntermediateByte(byte)) {
        abortAndRedo(byte, out);
    }
}

void KeyDecoder::startUtf8(std::uint8_t lead) {
    if (utf8Length(lead) == 0) {
        enter(State::kGround);  // a stray continuation byte or an invalid lead
        return;
    }
    enter(State::kUtf8);
    held_.push_back(lead);
}

void KeyDecoder::inUtf8(std::uint8_t byte, std::vector<KeyPress>& out) {
    if (!utf8Continues(held_, byte)) {
        abortAndRedo(byte, out);
        return;
    }
    held_.push_back(byte);
    if (held_.size() < static_cast<std::size_t>(utf8Length(held_[0]))) return;
    const int code = cp437FromUnicode(utf8CodePoint(held_));
    if (code >= 0) out.push_back(ordinaryPress(static_cast<std::uint8_t>(code), 0));
    enter(State::kGround);
}
