// The conversion of typed entry lines: numbers (decimal and the & radix
// forms), the store into single precision, answer texts and their equality.

#include "console/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/float_fault.h"
#include "tests/ext_reference.h"
#include "tests/own_console.h"

namespace {

struct TypedNumber {
    const char* line;
    float value;  // what the entry stores
};

// Takes a typed line along the path of an entry: parseNumber reads it at extended precision, then
// roundEntryToSingle stores it as a single and may record an overflow. The read position is thrown
// away here, so leftover text after the number goes unnoticed; ReadPositionStopsAfterTheItem
// checks that part.
float entered(std::string_view line) {
    std::size_t pos = 0;
    return roundEntryToSingle(parseNumber(line, pos));
}

void expectEntries(const TypedNumber* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const TypedNumber& c = cases[i];
        // The first recorded fault is kept until it is cleared, so without this a fault from one
        // line would be reported against the lines after it.
        clearFloatFault();
        const float got = entered(c.line);
        EXPECT_EQ(got, c.value) << "typed \"" << c.line << "\"";
        // 0.0f and -0.0f compare equal, so the value check alone cannot tell "-" from "+". The
        // sign bit does.
        EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << "sign of \"" << c.line << "\"";
        EXPECT_EQ(pendingFloatFault(), kNoFault) << "typed \"" << c.line << "\"";
    }
}

// The value stored when the decimal position of an entry goes past 4932. "1E4932" has its first
// digit at position 4933 and gives this number with no fault, while "1E4931" at position 4932
// takes the ordinary overflow to infinity.
const float kTwoTo127 = std::ldexp(1.0f, 127);  // 1.7014118E+38

// Rounding an entry can record a fault in the current console, so these tests need one of their
// own. The TextItem tests below do without.
class NumberParse : public WithOwnConsole {};

// Reading stops at the first character that cannot continue the number, and what was read so far
// counts. A line without digits gives zero, keeps its minus sign and raises no fault. D and E both
// start an exponent, and an exponent without digits counts as 0.
TEST_F(NumberParse, DecimalLines) {
    const TypedNumber cases[] = {
        {"", 0.0f},
        {"12abc", 12.0f},
        {"abc", 0.0f},
        {"$5", 0.0f},
        {"5-", 5.0f},
        {"1.2.3", 1.2f},
        {"-.5", -0.5f},
        {"+.5e1", 5.0f},
        {"1,500", 1.0f},
        {"1 000", 1.0f},
        {"1D3", 1000.0f},
        {"1e3", 1000.0f},
        {"1d-2", 0.01f},
        {"1E+3", 1000.0f},
        {"1E", 1.0f},
        {"1E 5", 1.0f},
        {"1E-", 1.0f},
        {"2e1.5", 20.0f},
        {"-", -0.0f},
        {"+", 0.0f},
        {".", 0.0f},
        {"-.", -0.0f},
        {"-0", -0.0f},
        {"0.000e5", 0.0f},
        {"-0.0E-9999", -0.0f},
        {"-abc", -0.0f},
        {" \t\n7", 7.0f},
        {"000123.4", 123.4f},
        {"0.05", 0.05f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"3.4028235E38", std::numeric_limits<float>::max()},
        {"-3.4028235E38", -std::numeric_limits<float>::max()},
        {"1E5000", kTwoTo127},
        {"-1E5000", -kTwoTo127},
        {"0.1E4933", kTwoTo127},  // decimal position 4933
        {"1E4932", kTwoTo127},
        {"1E99999999999999999999", kTwoTo127},  // the exponent stops growing at 9999
        {"1E4294967296", kTwoTo127},            // ... and so never wraps to 0
        {"1E-4294967296", 0.0f},
        {"1E-5000", 0.0f},
        {"-1E-5000", -0.0f},
        {"1E-50", 0.0f},
        {"1E-45", std::numeric_limits<float>::denorm_min()},  // the nearest single, no fault
        {"1E-99999999999999999999", 0.0f},
        {"12345678901234567890", 12345678901234567800.0f},
    };
    expectEntries(cases, std::size(cases));
}

// Without a suffix, a first digit other than 0 lets the value be taken as a signed 16-bit or
// 32-bit number: &HFFFF is 65535 - 65536 = -1. A leading 0 or the right suffix spares it, so
// &H0FFFF and &HFFFF& both stay 65535. For 32-bit values it takes && to do so. A value that does
// not fit in 64 bits becomes 0.
TEST_F(NumberParse, RadixLines) {
    const TypedNumber cases[] = {
        {"&H1F", 31.0f},
        {"&h1f", 31.0f},
        {"&FFFF", 0.0f},  // octal, and F is no octal digit
        {"&HFFFF", -1.0f},
        {"&H0FFFF", 65535.0f},
        {"&HFFFF&", 65535.0f},
        {"&B101", 5.0f},
        {"&b101", 5.0f},
        {"&17", 15.0f},
        {"&O17", 15.0f},
        {"&q17", 15.0f},
        {"&8", 0.0f},
        {"&B2", 0.0f},
        {"&H", 0.0f},
        {"&HG", 0.0f},
        {"&", 0.0f},
        {"  &H10", 16.0f},
        {"-&H1", -0.0f},  // a sign makes it decimal, and & is no digit
        {"&H7FFF", 32767.0f},
        {"&H8000", -32768.0f},
        {"&H8000%", -32768.0f},
        {"&H10000", 65536.0f},
        {"&HFFFF&&", -1.0f},  // only the suffix & spares the 16-bit sign rule
        {"&HFFFFFFFF", -1.0f},
        {"&H80000000", -2147483648.0f},
        {"&HFFFFFFFF&&", 4294967295.0f},
        {"&HFFFFFFFF&", -1.0f},
        {"&H0FFFFFFFF", 4294967295.0f},
        {"&HFFFFFFFFFFFFFFFF", -1.0f},  // the 64-bit signed integer
        {"&HFFFFFFFFFFFFFFFF?", 0.0f},
        {"&H8000000000000000?", 0.0f},
        {"&H7FFFFFFFFFFFFFFF?", 9223372036854775807.0f},
        {"&H0FFFFFFFFFFFFFFFF?", -1.0f},  // first digit 0: no sign rule, not even the ? one
        {"&H10000000000000000", 0.0f},    // a carry beyond 64 bits
        {"&H10000000000000001", 0.0f},
        {"&H1FFFFFFFFFFFFFFFF", 0.0f},
        {"&H00000000000000000001", 1.0f},    // many digits, no carry
        {"&1777777777777777777777", -1.0f},  // 64 bits in octal
        {"&2000000000000000000000", 0.0f},
        {"&H1F garbage", 31.0f},
    };
    expectEntries(cases, std::size(cases));
}

// Compares the parser's extended result directly, since a single is too coarse to show the
// difference. Eighteen significant digits are kept: for ...567899 the last two become 00, where
// rounding would have raised the 8 before them to 9.
TEST_F(NumberParse, ExtraDigitsAreDroppedNotRounded) {
    std::size_t pos = 0;
    EXPECT_EQ(parseNumber("12345678901234567890", pos), toExt(12345678901234567800.0L));
    pos = 0;
    EXPECT_EQ(parseNumber("12345678901234567899", pos), toExt(12345678901234567800.0L));
    // Dropped digits after the point do not move it.
    pos = 0;
    // Dropped digits before the point still count for the size: 25 digits are typed and 18 kept,
    // yet the exponent stays 24.
    EXPECT_EQ(parseNumber("1234567890123456789012345", pos), toExt(1.23456789012345678e24L));
    pos = 0;
    // Leading zeros do not use up the eighteen digits; counting starts at the 1.
    EXPECT_EQ(parseNumber("0.000123456789012345678999", pos), toExt(1.23456789012345678e-4L));
    // One division by an exact power, as for a short mantissa.
    pos = 0;
    EXPECT_EQ(parseNumber("0.1", pos), numeric::Ext(1) / numeric::Ext(10));
}

// The position lets a caller go on with the rest of the line. In "  12,5" it stops at 4, on the
// comma, which is left unread. An E without digits and a radix suffix are consumed as part of the
// item.
TEST_F(NumberParse, ReadPositionStopsAfterTheItem) {
    struct Case {
        const char* line;
        std::size_t end;
    } const cases[] = {
        {"  12,5", 4}, {"1.2.3", 3}, {"1E 5", 2}, {"-x", 1}, {"&H1F&&x", 6}, {"&H1F???", 7}, {"&Z", 1},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        parseNumber(c.line, pos);
        EXPECT_EQ(pos, c.end) << c.line;
    }
}

// These values fit the extended format but not a single, so rounding gives an infinity with the
// sign of the entry and records the fault.
TEST_F(NumberParse, OverflowingEntryRecordsTheFault) {
    const struct {
        const char* line;
        float value;
    } cases[] = {
        {"1E39", std::numeric_limits<float>::infinity()},
        {"-1E39", -std::numeric_limits<float>::infinity()},
        {"3.4028236E38", std::numeric_limits<float>::infinity()},  // just past halfway to 2^128
        {"1E4931", std::numeric_limits<float>::infinity()},        // decimal position 4932
    };
    for (const auto& c : cases) {
        clearFloatFault();
        EXPECT_EQ(entered(c.line), c.value) << c.line;
        EXPECT_EQ(pendingFloatFault(), kFaultOverflow) << c.line;
    }
    clearFloatFault();
}

// The overflow still happens in the rounding, but it must not replace a fault that is already
// waiting to be reported.
TEST_F(NumberParse, OverflowKeepsTheFirstFault) {
    clearFloatFault();
    recordFloatFault(kFaultDivide);
    entered("1E39");
    EXPECT_EQ(pendingFloatFault(), kFaultDivide);
    clearFloatFault();
}

// Leading blanks and tabs are skipped, trailing ones are kept, and a comma ends an unquoted item.
// An opening quote makes commas part of the text up to the closing quote, or up to the end of the
// line if there is none. A quote later in the item is an ordinary character.
TEST(TextItem, AnswerLines) {
    const struct {
        const char* line;
        const char* item;
    } cases[] = {
        {"y", "y"},   {"", ""},       {"   ", ""},      {" y", "y"},    {"\t\ny", "y"},       {"y ", "y "},
        {"Y", "Y"},   {"yes", "yes"}, {"\"y\"", "y"},   {"\"y", "y"},   {"\"a,b\" c", "a,b"}, {"\"\"", ""},
        {"y,n", "y"}, {",y", ""},     {"a\"b", "a\"b"}, {"s t", "s t"},
    };
    for (const auto& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(parseTextItem(c.line, pos), c.item) << "typed \"" << c.line << "\"";
    }
}

TEST(TextItem, EqualityIsExact) {
    using namespace std::string_view_literals;
    // The sv literals carry their length, so "y\0" really has two characters. As plain C strings
    // the rows with a NUL would shrink to "y" and "" and compare equal.
    const struct {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"y"sv, "y"sv, true},    {""sv, ""sv, true},      {"Y"sv, "y"sv, false},
        {"y "sv, "y"sv, false},  {"yes"sv, "y"sv, false}, {""sv, "y"sv, false},
        {"y\0"sv, "y"sv, false}, {"\0"sv, ""sv, false},   {"n"sv, "y"sv, false},
    };
    for (const auto& c : cases) EXPECT_EQ(textEquals(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
}

}  // namespace
