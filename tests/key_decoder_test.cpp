// The key decoder: tables of byte input and the key presses it gives.
//
// Input is a list of chunks; after each chunk the decoder is flushed, as the
// terminal host's wait does when no further byte comes within the Esc
// timeout (and the headless host at the end of a script). "\033" is ESC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

using namespace std::string_literals;

namespace {

// Builds one expected press from character code, scan code, position and modifiers. The parameters
// are int so that the tables can mix character literals and numbers; the casts are needed because
// braces refuse to narrow an int. Scan code and position are given apart because they can differ:
// Shift+F10 is code 93 at position 68.
KeyPress k(int ch, int scanCode, int position, int mods = 0) {
    return KeyPress{Keystroke{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scanCode)},
                    static_cast<std::uint8_t>(position), static_cast<std::uint8_t>(mods)};
}
// An extended key: character code 0.
KeyPress ext(int scanCode, int position, int mods = 0) { return k(0, scanCode, position, mods); }

// One-letter forms to keep the table rows short. They are flags and combine with |, as in A | C
// for a key pressed with both.
constexpr int S = kModShift, A = kModAlt, C = kModCtrl;

// For these unmodified keys the scan code equals the position, so the same number stands twice.
const KeyPress kA = k('a', 30, 30), kB = k('b', 48, 48), kX = k('x', 45, 45);
const KeyPress kEscKey = k(27, 1, 1), kEnterKey = k(13, 28, 28), kBackspaceKey = k(8, 14, 14);
const KeyPress kUpKey = ext(72, 72), kLeftKey = ext(75, 75);

// Puts all four fields into the text, so comparing texts compares whole presses and a failed row
// can be read directly. The character code comes out as a number, which keeps control codes
// printable: kA gives {97,30 @30 m0}.
std::string show(const KeyPress& p) {
    return "{" + std::to_string(p.key.ch) + "," + std::to_string(p.key.scan) + " @" + std::to_string(p.position) +
           " m" + std::to_string(p.mods) + "}";
}
// One string per press in the same order, so a missing, extra or swapped press shows up in the
// failure output as well as a wrong field.
std::vector<std::string> show(const std::vector<KeyPress>& presses) {
    std::vector<std::string> v;
    for (const KeyPress& p : presses) v.push_back(show(p));
    return v;
}

// One table row. A chunk that holds a zero byte must be written with the s suffix, since a plain
// literal would end at that byte.
struct Case {
    const char* what;
    std::vector<std::string> chunks;  // each followed by a pause
    // The presses of all chunks in one list, including those that only a flush releases.
    std::vector<KeyPress> expected;
};

// Decodes the chunks twice: once collecting everything in one vector, once
// with a fresh vector for every single byte, appended; both must agree with
// the expectation (feeding must only append, and keep no state in `out`).
void expectDecoded(const Case& c) {
    // The expectations below serve every row of every table, so the trace is what names the
    // failing row.
    SCOPED_TRACE(c.what);
    // Two decoders, because each carries an unfinished sequence from byte to byte; one decoder fed
    // both ways would see every byte twice.
    KeyDecoder whole;
    KeyDecoder split;
    std::vector<KeyPress> all;
    std::vector<KeyPress> pieced;
    for (const std::string& chunk : c.chunks) {
        for (char ch : chunk) {
            // Where char is signed, a byte such as 0xC3 is negative; the cast gives the decoder
            // the byte value itself.
            whole.feed(static_cast<std::uint8_t>(ch), all);
            std::vector<KeyPress> one;
            split.feed(static_cast<std::uint8_t>(ch), one);
            pieced.insert(pieced.end(), one.begin(), one.end());
        }
        // The flush matters to the result: "\033[2" and "1~" as two chunks give Esc, [, 2, 1 and
        // ~, while the same bytes in one chunk would be F10.
        whole.flush(all);
        std::vector<KeyPress> one;
        // A flush can release presses too, such as a held Esc, so its output has to be added to
        // the pieces like that of a fed byte.
        split.flush(one);
        pieced.insert(pieced.end(), one.begin(), one.end());
        EXPECT_FALSE(whole.waiting()) << "a flush leaves nothing held";
    }
    // Each way is compared with the table and not with the other, so a failure tells which way of
    // collecting went wrong.
    EXPECT_EQ(show(all), show(c.expected));
    EXPECT_EQ(show(pieced), show(c.expected));
}

// The expectations do not stop the test, so the rows after a failing one still run.
void expectDecoded(const std::vector<Case>& cases) {
    for (const Case& c : cases) expectDecoded(c);
}

TEST(KeyDecoder, SingleBytes) {
    // A typed character carries no Shift flag, even Z or ~. Control bytes get the flag C and their
    // letter's scan code, so 0x03 is code 3 at key 46; Tab, Enter and Backspace are the
    // exceptions, with their own keys and no flag.
    expectDecoded({
        {"letters keep their key's scan code, either case", {"aZ"}, {kA, k('Z', 44, 44)}},
        {"digits, punctuation, space", {"1~ /"}, {k('1', 2, 2), k('~', 41, 41), k(' ', 57, 57), k('/', 53, 53)}},
        {"CR and LF are Enter", {"\r\n"}, {kEnterKey, kEnterKey}},
        {"DEL and Ctrl+H are Backspace", {"\x7f\b"}, {kBackspaceKey, kBackspaceKey}},
        {"Tab", {"\t"}, {k(9, 15, 15)}},
        {"Ctrl+letters keep their code", {"\x01\x03\x1a"}, {k(1, 30, 30, C), k(3, 46, 46, C), k(26, 44, 44, C)}},
        {"Ctrl+] Ctrl+^ Ctrl+_", {"\x1d\x1e\x1f"}, {k(29, 27, 27, C), k(30, 7, 7, C), k(31, 12, 12, C)}},
        {"Ctrl+\\ is Ctrl+Break", {"\x1c"}, {ext(0, 70, C)}},
        {"byte 0 is the extended key 3", {"\0"s}, {ext(3, 3, C)}},
    });
}

// Esc typed and the next key sent with it (a multiplexer holds Esc back)
// must still erase, so ESC before anything but a whole sequence is Esc.
TEST(KeyDecoder, Esc) {
    const KeyPress kTwo = k('2', 3, 3), kPoint = k('.', 52, 52), kZero = k('0', 11, 11), kSix = k('6', 7, 7),
                   kSeven = k('7', 8, 8);
    // An octal escape takes at most three digits, so "\0332" is ESC and then the digit 2. With
    // three ESC before [A, the third shows that the first cannot be the Alt prefix: it is released
    // as Esc, and the other two begin Alt+Up.
    expectDecoded({
        {"ESC then a pause is Esc", {"\033"}, {kEscKey}},
        {"ESC and digits in one write: Esc, then the number",
         {"\0332.067"},
         {kEscKey, kTwo, kPoint, kZero, kSix, kSeven}},
        {"ESC and a digit in separate writes", {"\033", "2"}, {kEscKey, kTwo}},
        {"ESC and letters are no Alt chords", {"\033a\033x"}, {kEscKey, kA, kEscKey, kX}},
        {"ESC with a control key", {"\033\r\033\x7f"}, {kEscKey, kEnterKey, kEscKey, kBackspaceKey}},
        {"ESC with a non-ASCII character", {"\033\xc3\xa9"}, {kEscKey, k(130, 0, 0)}},
        {"ESC ESC then a pause", {"\033\033"}, {kEscKey, kEscKey}},
        {"ESC ESC and a digit in one write", {"\033\0332"}, {kEscKey, kEscKey, kTwo}},
        {"ESC ESC and a letter", {"\033\033x"}, {kEscKey, kEscKey, kX}},
        {"ESC ESC in separate writes", {"\033", "\033", "2"}, {kEscKey, kEscKey, kTwo}},
        {"ESC before a sequence is Alt", {"\033\033[D\033\033OP"}, {ext(75, 75, A), ext(104, 59, A)}},
        {"ESC before F10 is Alt+F10 (rxvt)", {"\033\033[21~"}, {ext(113, 68, A)}},
        {"three ESC before a sequence: Esc, then Alt+key", {"\033\033\033[A"}, {kEscKey, ext(72, 72, A)}},
        {"ESC [ alone is Esc and [", {"\033[", "2"}, {kEscKey, k('[', 26, 26), kTwo}},
        {"ESC O alone is Esc and O", {"\033O"}, {kEscKey, k('O', 24, 24)}},
        {"ESC ESC O alone is two Esc and O", {"\033\033O"}, {kEscKey, kEscKey, k('O', 24, 24)}},
    });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
    // In "\033[7$x" the '$' has to end the sequence itself. Taken as an intermediate byte it would
    // let x become the final byte, and a typed key would be lost.
    expectDecoded({
        {"CSI arrows", {"\033[A\033[B\033[C\033[D"}, {kUpKey, ext(80, 80), ext(77, 77), kLeftKey}},
        {"SS3 arrows", {"\033OA\033OB\033OC\033OD"}, {kUpKey, ext(80, 80), ext(77, 77), kLeftKey}},
        {"modified arrows keep the arrow's code",
         {"\033[1;5A\033[1;2D\033[1;3C"},
         {ext(72, 72, C), ext(75, 75, S), ext(77, 77, A)}},
        {"rxvt Shift arrows, Ctrl arrows", {"\033[a\033Od"}, {ext(72, 72, S), ext(75, 75, C)}},
        {"Home in four forms", {"\033[H\033[1~\033[7~\033OH"}, {ext(71, 71), ext(71, 71), ext(71, 71), ext(71, 71)}},
        {"End in four forms", {"\033[F\033[4~\033[8~\033OF"}, {ext(79, 79), ext(79, 79), ext(79, 79), ext(79, 79)}},
        {"Insert Delete PageUp PageDown",
         {"\033[2~\033[3~\033[5~\033[6~"},
         {ext(82, 82), ext(83, 83), ext(73, 73), ext(81, 81)}},
        {"Ctrl+Delete", {"\033[3;5~"}, {ext(83, 83, C)}},
        {"rxvt Shift+Home ends at '$' and the next key is kept", {"\033[7$x"}, {ext(71, 71, S), kX}},
        {"Shift+Tab", {"\033[Z"}, {ext(15, 15, S)}},
    });
}

TEST(KeyDecoder, FunctionKeys) {
    // The modifier parameter is one more than a sum of Shift 1, Alt 2 and Ctrl 4: 7 means 6, Alt
    // and Ctrl. The position stays while the code follows the modifier, so F10 at 68 has codes 68,
    // 93, 103 and 113 for plain, Shift, Ctrl and Alt. In the rxvt forms the final byte carries the
    // modifier: '$' Shift, '^' Ctrl, '@' both. Numbers 25 to 34 already imply Shift, so "34^" is
    // Ctrl+Shift+F10.
    expectDecoded({
        {"SS3 F1..F4", {"\033OP\033OQ\033OR\033OS"}, {ext(59, 59), ext(60, 60), ext(61, 61), ext(62, 62)}},
        {"CSI 11~..15~",
         {"\033[11~\033[12~\033[13~\033[14~\033[15~"},
         {ext(59, 59), ext(60, 60), ext(61, 61), ext(62, 62), ext(63, 63)}},
        {"CSI 17~..21~",
         {"\033[17~\033[18~\033[19~\033[20~\033[21~"},
         {ext(64, 64), ext(65, 65), ext(66, 66), ext(67, 67), ext(68, 68)}},
        {"F11 F12", {"\033[23~\033[24~"}, {ext(133, 87), ext(134, 88)}},
        {"Linux console F1..F5",
         {"\033[[A\033[[B\033[[C\033[[D\033[[E"},
         {ext(59, 59), ext(60, 60), ext(61, 61), ext(62, 62), ext(63, 63)}},
        {"xterm Shift/Ctrl/Alt+F10",
         {"\033[21;2~\033[21;5~\033[21;3~"},
         {ext(93, 68, S), ext(103, 68, C), ext(113, 68, A)}},
        {"several modifiers: Alt's code wins, then Ctrl's",
         {"\033[21;7~\033[21;6~"},
         {ext(113, 68, A | C), ext(103, 68, S | C)}},
        {"xterm modified F1..F4", {"\033[1;2P\033[1;5S\033[1;3Q"}, {ext(84, 59, S), ext(97, 62, C), ext(105, 60, A)}},
        {"xterm modified F11 F12",
         {"\033[23;5~\033[24;2~\033[23;3~"},
         {ext(137, 87, C), ext(136, 88, S), ext(139, 87, A)}},
        {"SS3 with a modifier", {"\033O2P\033O5R"}, {ext(84, 59, S), ext(96, 61, C)}},
        {"rxvt and Linux console Shift+F3..F10",
         {"\033[25~\033[26~\033[28~\033[29~\033[31~\033[32~\033[33~\033[34~"},
         {ext(86, 61, S), ext(87, 62, S), ext(88, 63, S), ext(89, 64, S), ext(90, 65, S), ext(91, 66, S),
          ext(92, 67, S), ext(93, 68, S)}},
        {"rxvt Ctrl forms", {"\033[11^\033[21^\033[23^"}, {ext(94, 59, C), ext(103, 68, C), ext(137, 87, C)}},
        {"rxvt Ctrl+Shift forms",
         {"\033[34^\033[34@\033[24@"},
         {ext(103, 68, C | S), ext(103, 68, C | S), ext(138, 88, C | S)}},
        {"rxvt Shift+F11 F12", {"\033[23$\033[24$"}, {ext(135, 87, S), ext(136, 88, S)}},
    });
}

// Esc typed and the keys after it, sent together, that begin like a
// sequence but name no key: the keys typed, none lost.
TEST(KeyDecoder, SequencesNamingNoKeyAreTheirKeys) {
    const KeyPress kOne = k('1', 2, 2), kTwo = k('2', 3, 3), kFive = k('5', 6, 6), kO = k('O', 24, 24),
                   kBracket = k('[', 26, 26), kSemicolon = k(';', 39, 39), kTilde = k('~', 41, 41);
    // A sequence cut short gives back every byte it held, in order, before the byte that broke it
    // is handled. In "\033[1;\033[A" the second ESC releases Esc, [, 1 and ; and then starts a
    // sequence of its own, which gives Up. An SS3 that names no key is given back even when it is
    // complete, unlike a complete CSI.
    expectDecoded({
        {"ESC O 5 then a pause", {"12\033O5"}, {kOne, kTwo, kEscKey, kO, kFive}},
        {"ESC O 5 and Enter", {"\033O5\r"}, {kEscKey, kO, kFive, kEnterKey}},
        {"ESC O 5 and a final that names nothing", {"\033O5zb"}, {kEscKey, kO, kFive, k('z', 44, 44), kB}},
        {"unknown SS3 final", {"\033OWb"}, {kEscKey, kO, k('W', 17, 17), kB}},
        {"SS3 with three parameters",
         {"\033O1;2;3P"},
         {kEscKey, kO, kOne, kSemicolon, kTwo, kSemicolon, k('3', 4, 4), k('P', 25, 25)}},
        {"after ESC ESC, both Esc", {"\033\033O5"}, {kEscKey, kEscKey, kO, kFive}},
        {"ESC [ 2 cut by a pause", {"\033[2", "1~"}, {kEscKey, kBracket, kTwo, kOne, kTilde}},
        {"ESC [ ; and Enter", {"\033[;\r"}, {kEscKey, kBracket, kSemicolon, kEnterKey}},
        {"ESC [ [ and a digit (no Linux console key takes one)",
         {"\033[[1Ab"},
         {kEscKey, kBracket, kBracket, kOne, k('A', 30, 30), kB}},
        {"ESC [ [ cut by a pause", {"\033[[", "b"}, {kEscKey, kBracket, kBracket, kB}},
        {"DEL inside a sequence: its keys, then Backspace", {"\033O\x7f"}, {kEscKey, kO, kBackspaceKey}},
        {"ESC inside a sequence starts the next one", {"\033[1;\033[A"}, {kEscKey, kBracket, kOne, kSemicolon, kUpKey}},
        {"Ctrl+Break inside a sequence still arrives", {"\033[[\x1c"}, {kEscKey, kBracket, kBracket, ext(0, 70, C)}},
        {"non-ASCII inside a sequence is decoded", {"\033[1\xc3\xa9"}, {kEscKey, kBracket, kOne, k(130, 0, 0)}},
    });
}

// What a terminal sends for keys and reports not known here: dropped, so it
// neither erases an entry nor types into it.
TEST(KeyDecoder, WholeUnknownCsiSequencesAreDropped) {
    // Ends without a final byte, so that each row can choose what ends it: a final byte, a CR or a
    // pause.
    const std::string tooLong = "\033[" + std::string(40, '1');
    // Once a sequence is too long its bytes are gone for good, so a CR or a pause then releases
    // none of them, unlike in a short one. Thirty zeros and 21 would still read as the number 21,
    // yet must not give F10. The keypad rows are known keys: their SS3 final is the character plus
    // 0x40, so q (0x71) is 1 and M (0x4D) is Enter.
    expectDecoded({
        {"unknown sequence between letters", {"a\033[99zb"}, {kA, kB}},
        {"bracketed paste markers, the text between kept", {"\033[200~ab\033[201~"}, {kA, kB}},
        {"private marker (a terminal's report)", {"\033[?1;2ca"}, {kA}},
        {"mouse report", {"\033[<0;10;5Mb"}, {kB}},
        {"intermediate byte: consumed to its final", {"\033[1 qa"}, {kA}},
        {"modifyOtherKeys", {"\033[27;5;9~b"}, {kB}},
        {"unknown numbers", {"\033[9~\033[16~\033[22~\033[35~b"}, {kB}},
        {"modifier out of range", {"\033[1;99A\033[21;0~b"}, {kB}},
        {"a third parameter", {"\033[1;2;3Ab"}, {kB}},
        {"rxvt final with a modifier parameter", {"\033[21;2^b"}, {kB}},
        {"application keypad: Enter, digits, point, minus",
         {"\033OM\033Oq\033On\033Op\033Om"},
         {k(13, 224, 224), k('1', 79, 79), k('.', 83, 83), k('0', 82, 82), k('-', 74, 74)}},
        {"keypad 5 with Num Lock off", {"\033[E\033OE"}, {ext(76, 76), ext(76, 76)}},
        {"unknown Linux console key", {"\033[[Zb"}, {kB}},
        {"too long, up to its final byte", {tooLong + "~b"}, {kB}},
        {"too long although its number is F10", {"\033[" + std::string(30, '0') + "21~b"}, {kB}},
        {"too long SS3", {"\033O" + std::string(40, '2') + "Pb"}, {kB}},
        {"CR inside a too long sequence is Enter", {tooLong + "\r"}, {kEnterKey}},
        {"too long and cut by a pause", {tooLong, "b"}, {kB}},
    });
}

TEST(KeyDecoder, Utf8Characters) {
    // Literals are split before a or b because a hex escape swallows every hex digit that follows.
    // Characters outside ASCII have scan code and position 0, as no key is known for them. The
    // overlong form E0 80 AF would decode to '/', so accepting it would type a key nobody pressed.
    // A malformed character never takes the ASCII byte after it along.
    expectDecoded({
        {"characters of code page 437",
         {"\xc3\xa9\xc2\xb0\xc3\xbc\xc3\x9f\xe2\x96\x88"},
         {k(130, 0, 0), k(248, 0, 0), k(129, 0, 0), k(225, 0, 0), k(219, 0, 0)}},
        {"characters without a code are dropped",
         {"a\xe2\x82\xac\xf0\x9f\x98\x80"
          "b"},
         {kA, kB}},
        {"glyphs of control codes do not become control codes",
         {"\xe2\x98\xba\xc2\xa7\xe2\x8c\x82"
          "a"},
         {kA}},
        {"a lead byte without its continuation",
         {"\xc3"
          "a\xe2\x82"
          "b"},
         {kA, kB}},
        {"a stray continuation byte, invalid leads",
         {"\x80"
          "a\xff"
          "b\xc0\xaf"
          "a"},
         {kA, kB, kA}},
        {"a Latin-1 byte alone",
         {"\xe9"
          "a"},
         {kA}},
        {"a second lead byte starts a new character", {"\xc3\xc3\xa9"}, {k(130, 0, 0)}},
        {"surrogate and beyond U+10FFFF",
         {"\xed\xa0\x80"
          "a\xf4\x90\x80\x80"
          "b"},
         {kA, kB}},
        {"an overlong form",
         {"\xe0\x80\xaf"
          "a"},
         {kA}},
        {"ESC breaks a character and starts a sequence", {"\xc3\033[A"}, {kUpKey}},
        {"a character cut by a pause is dropped",
         {"\xc3",
          "\xa9"
          "a"},
         {kA}},
    });
}

// While a sequence is incomplete the decoder holds it back and says so, so
// the terminal host's wait holds on for the rest instead of flushing early.
TEST(KeyDecoder, WaitingWhileASequenceIsIncomplete) {
    // Each row must be complete exactly at its last byte, stay incomplete at every byte before it,
    // and give a single press.
    const std::vector<std::pair<std::string, KeyPress>> sequences = {
        {"\033[21;2~", ext(93, 68, S)}, {"\033OP", ext(59, 59)},        {"\033[[E", ext(63, 63)},
        {"\033\033[A", ext(72, 72, A)}, {"\xe2\x96\x88", k(219, 0, 0)}, {"\033[23$", ext(135, 87, S)},
    };
    for (const auto& [bytes, press] : sequences) {
        // Leaves out the first byte, which is ESC in all rows but the block character's, to keep a
        // raw escape sequence out of the test's output.
        SCOPED_TRACE(bytes.substr(1));
        KeyDecoder d;
        EXPECT_FALSE(d.waiting());
        std::vector<KeyPress> out;
        // Feeds all bytes but the last; writing i + 1 on the left avoids subtracting from an
        // unsigned size.
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
            d.feed(static_cast<std::uint8_t>(bytes[i]), out);
            EXPECT_TRUE(d.waiting()) << "after byte " << i;
        }
        // An Esc given out too early would act as a key of its own before the rest of the sequence
        // came.
        EXPECT_TRUE(out.empty());
        // No flush follows, so the press has to come from the last byte itself and not from a
        // timeout.
        d.feed(static_cast<std::uint8_t>(bytes.back()), out);
        EXPECT_FALSE(d.waiting());
        EXPECT_EQ(show(out), show(std::vector<KeyPress>{press}));
    }
    // Were a plain character held back, it would show up only with the next byte or flush, and
    // typing would lag.
    KeyDecoder plain;
    std::vector<KeyPress> out;
    plain.feed('a', out);
    EXPECT_FALSE(plain.waiting()) << "an ordinary key is never held back";
}

}  // namespace
