// The number texts: worked cases, the two roundings, and sweeps against an
// exact decimal conversion (glibc's printf) laid out by rules written here
// independently of the formatter.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/ext_reference.h"

using numeric::Ext;

namespace {

struct Case {
    Ext value;
    const char* text;
};

// ---- worked cases ----

TEST(NumberFormat, SingleWorkedCases) {
    const std::vector<Case> cases = {
        {0.0f, " 0 "},
        {7.5f, " 7.5 "},
        {-2.5f, "-2.5 "},
        {3.14159265f, " 3.141593 "},
        {12345.67f, " 12345.67 "},
        {1234.5678f, " 1234.568 "},
        {1200.0f, " 1200 "},
        {1234567.0f, " 1234567 "},
        {1234567.5f, " 1234568 "},
        {12345678.0f, " 1.234568E+7 "},
        {10000000.0f, " 1E+7 "},
        {123456789.0f, " 1.234568E+8 "},
        {0.5f, " .5 "},
        {0.0152f, " .0152 "},
        {-0.000123f, "-.000123 "},
        {0.00001f, " .00001 "},
        {0.0000001f, " .0000001 "},
        {0.00000001f, " 1E-8 "},
        {0.0012f, " .0012 "},
        {0.001234567f, " 1.234567E-3 "},
    };
    for (const Case& c : cases) EXPECT_EQ(formatSingle(c.value), c.text) << c.value;
}

TEST(NumberFormat, DoubleWorkedCases) {
    const std::vector<Case> cases = {
        {0.25f, " .25 "},
        {Ext(1) / Ext(3), " .333333333333333 "},
        {Ext(1) / Ext(56.25f), " 1.77777777777778E-2 "},
        {Ext(std::int64_t{123456789012345}), " 123456789012345 "},
        {Ext(1e15), " 1E+15 "},
        // A single shows its decimal expansion up to 15 digits.
        {0.1f, " .100000001490116 "},
        {-Ext{}, " 0 "},
    };
    for (const Case& c : cases) EXPECT_EQ(formatDouble(c.value), c.text) << c.value;
}

TEST(NumberFormat, EdgeCases) {
    const std::vector<Case> cases = {
        {-0.0f, " 0 "},
        // 18 digits 199999988079071045: the eighth digit carries into a new 2.
        {std::nextafter(2.0f, 0.0f), " 2 "},
        // A sum held at extended precision rounds up to 10^7.
        {toExt(9999999.7L), " 1E+7 "},
        {9999999.0f, " 9999999 "},
        {10000000.0f, " 1E+7 "},
        {99999990.0f, " 9.999999E+7 "},
        {1e38f, " 1E+38 "},
        {FLT_MAX, " 3.402823E+38 "},
        {-FLT_MIN, "-1.175494E-38 "},  // the longest single text: 14 characters
        {FLT_TRUE_MIN, " 1.401298E-45 "},
        {1e-10f, " 1E-10 "},
        {123.0f, " 123 "},
        {-1e6f, "-1000000 "},
    };
    for (const Case& c : cases) EXPECT_EQ(formatSingle(c.value), c.text) << c.value;
}

// ---- the exact decimal oracle ----

// The 18 leading digits of a magnitude, rounded exactly (ties to even), and
// the decimal exponent of the first.
struct ExactDigits {
    std::string digits;
    int exponent;
};

ExactDigits exactDigits(Ext magnitude) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", fromExt(magnitude));  // d.<17 digits>e<exp>
    return {std::string(1, buf[0]) + std::string(buf + 2, 17), std::atoi(buf + 20)};
}

TEST(NumberFormat, DoubleRoundingLooksAtDigitNPlusOneOnly) {
    // Exact digits 1234567499999999999886...: 18 digits 123456750000000000.
    const Ext justBelow = nextTowardZero(1234567.5f);
    char exact[64];
    std::snprintf(exact, sizeof exact, "%.20Le", fromExt(justBelow));
    ASSERT_EQ(std::string(exact, 20), "1.234567499999999999");
    EXPECT_EQ(exactDigits(justBelow).digits, "123456750000000000");
    EXPECT_EQ(formatSingle(justBelow), " 1234568 ");

    // 18 digits 123456749999999999: digits 9 to 18 play no part.
    const Ext keeps = toExt(1234567.49999999999L);
    ASSERT_EQ(exactDigits(keeps).digits, "123456749999999999");
    EXPECT_EQ(formatSingle(keeps), " 1234567 ");
}

// The text the layout rules give for exact digits, rounded to n by digit
// n + 1 alone.
std::string expectedText(Ext value, int n) {
    const ExactDigits exact = exactDigits(fabs(value));
    std::string kept = exact.digits.substr(0, n);
    int exponent = exact.exponent;
    if (exact.digits[n] >= '5') {
        int i = n - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            kept = "1" + kept.substr(0, n - 1);
            ++exponent;
        }
    }
    kept.erase(kept.find_last_not_of('0') + 1);
    const int significant = static_cast<int>(kept.size());
    const int before = exponent + 1;  // digits before the point
    const int after = significant > before ? significant - before : 0;
    std::string body;
    if (before > n || after > n) {
        body = kept.substr(0, 1);
        if (significant > 1) body += "." + kept.substr(1);
        body += exponent > 0 ? "E+" : "E-";
        body += std::to_string(std::abs(exponent));
    } else if (before <= 0) {
        body = "." + std::string(-before, '0') + kept;
    } else if (before >= significant) {
        body = kept + std::string(before - significant, '0');
    } else {
        body = kept.substr(0, before) + "." + kept.substr(before);
    }
    return (value < 0 ? "-" : " ") + body + " ";
}

// Digits n + 1 to 18 at the boundary between rounding up and down, where
// an 18th digit one off from the exact one may change the n digits.
bool atRoundingBoundary(Ext value, int n) {
    const std::string tail = exactDigits(fabs(value)).digits.substr(n);
    const std::size_t rest = tail.size() - 1;
    return tail == "5" + std::string(rest, '0') || tail == "4" + std::string(rest, '9');
}

struct SweepResult {
    int boundary = 0;         // values at the rounding boundary
    int tolerated = 0;        // of those, texts that differ from the exact oracle
    int wrong = 0;            // texts that differ anywhere else
    std::size_t longest = 0;  // longest text seen
    std::string firstWrong;
};

template <class NextValue>
SweepResult sweep(NextValue next, int count, int n) {
    SweepResult r;
    for (int i = 0; i < count; ++i) {
        const Ext value = next();
        const std::string text = n == 7 ? formatSingle(value) : formatDouble(value);
        r.longest = std::max(r.longest, text.size());
        const bool boundary = atRoundingBoundary(value, n);
        r.boundary += boundary;
        if (text == expectedText(value, n)) continue;
        if (boundary) {
            ++r.tolerated;
        } else if (r.wrong++ == 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.20Le", fromExt(value));
            r.firstWrong = std::string(buf) + " gave \"" + text + "\", expected \"" + expectedText(value, n) + "\"";
        }
    }
    return r;
}

void report(const char* name, const SweepResult& r, int count) {
    std::printf("[ sweep    ] %s: %d values, %d at the rounding boundary, %d of them differ from the exact digits\n",
                name, count, r.boundary, r.tolerated);
    EXPECT_EQ(r.wrong, 0) << r.firstWrong;
}

constexpr int kSweepCount = 200000;

// Every finite single, by its bit pattern: all binades, subnormals included.
TEST(NumberFormat, SingleAgreesWithExactConversion) {
    std::mt19937 random(20240611u);
    auto next = [&] {
        for (;;) {
            const std::uint32_t bits = random();
            if ((bits >> 23 & 0xff) == 0xff) continue;  // infinity and not-a-number
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return Ext(f);
        }
    };
    const SweepResult r = sweep(next, kSweepCount, 7);
    report("formatSingle, random singles", r, kSweepCount);
    EXPECT_LE(r.longest, 14u);
}

// A random 64-bit significand with a binary exponent drawn from `lowest`
// to `highest`, and a random sign.
auto extendedValues(std::mt19937_64& random, int lowest, int highest) {
    return [&random, lowest, highest] {
        std::uniform_int_distribution<int> exponent(lowest, highest);
        const std::uint64_t bits = random();
        const Ext value = Ext::fromWide(false, exponent(random), Ext::Wide{bits | 1ULL << 63} << 64, false);
        return bits & 1 ? -value : value;
    };
}

TEST(NumberFormat, DoubleAgreesWithExactConversion) {
    std::mt19937_64 random(977u);
    const SweepResult r = sweep(extendedValues(random, -1074, 1023), kSweepCount, 15);
    report("formatDouble, random extended values of double magnitude", r, kSweepCount);
    EXPECT_LE(r.longest, 24u);
}

// A sum of singles carried at extended precision goes to formatSingle as it is.
TEST(NumberFormat, SingleOfExtendedValuesAgreesWithExactConversion) {
    std::mt19937_64 random(31u);
    const SweepResult r = sweep(extendedValues(random, -149, 127), kSweepCount, 7);
    report("formatSingle, random extended values of single magnitude", r, kSweepCount);
}

// Binades where the decimal exponent estimate floor(e * 19728 / 65536) is
// off by one (e = +-681, +-877) and the ends of the extended range, where
// the power of ten for the scaling would overflow.
TEST(NumberFormat, AwkwardBinadesAgreeWithExactConversion) {
    const int binades[] = {-681, -877, 681, 877, -16445, -16420, -16384, -16383, -16382, -16300, 16300, 16383};
    std::mt19937_64 random(5u);
    for (int e : binades) {
        for (int n : {7, 15}) {
            const SweepResult r = sweep(extendedValues(random, e, e), 2000, n);
            EXPECT_EQ(r.wrong, 0) << "binade " << e << ", " << n << " digits: " << r.firstWrong;
            EXPECT_LE(r.longest, n == 7 ? 16u : 24u);
        }
        const Ext power = powerOfTwo(e);
        EXPECT_EQ(formatDouble(power), expectedText(power, 15)) << "2^" << e;
        EXPECT_EQ(formatSingle(-power), expectedText(-power, 7)) << "2^" << e;
    }
}

// The largest finite extended value, the smallest subnormal, the smallest
// normal.
constexpr Ext kLargest = Ext::fromBits(0x7FFE, ~0ULL);
constexpr Ext kSmallest = Ext::fromBits(0, 1);
constexpr Ext kSmallestNormal = Ext::fromBits(1, Ext::kIntegerBit);

TEST(NumberFormat, ExtremesOfTheExtendedRange) {
    const std::vector<Case> cases = {
        {kLargest, " 1.18973149535723E+4932 "},
        {-kSmallest, "-3.64519953188247E-4951 "},  // the longest text: 24 characters
        {kSmallestNormal, " 3.36210314311209E-4932 "},
    };
    for (const Case& c : cases) EXPECT_EQ(formatDouble(c.value), c.text);
    EXPECT_EQ(formatSingle(kLargest), " 1.189731E+4932 ");
    EXPECT_EQ(formatSingle(kSmallest), " 3.6452E-4951 ");
}

TEST(NumberFormat, InfinityAndNotANumberGiveAShortText) {
    for (Ext v : {Ext::infinity(), Ext::infinity(true), Ext::defaultNaN()}) {
        for (const std::string& text : {formatSingle(v), formatDouble(v)}) {
            EXPECT_FALSE(text.empty());
            EXPECT_LE(text.size(), 24u);
            EXPECT_EQ(text.find_first_not_of(" -0123456789.EInfa+N"), std::string::npos) << text;
        }
    }
}

}  // namespace
