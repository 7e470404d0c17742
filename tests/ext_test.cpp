// The program's extended type: worked cases of its rules, a bitwise
// cross-check against the hardware's x87 type where there is one, and a
// digest of its results over seeded generators that every CPU must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "console/ext.h"
#include "console/power_of_ten.h"
#include "tests/ext_reference.h"

using numeric::Ext;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kCasesPerGenerator = 50000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kCasesPerGenerator = 50000;
#else
constexpr int kCasesPerGenerator = 1000000;
#endif
#else
constexpr int kCasesPerGenerator = 1000000;
#endif

bool sameBits(Ext a, Ext b) { return a.signExponent() == b.signExponent() && a.significand() == b.significand(); }
// Results agree when their bits do, or when both are NaNs (whose payload
// rules the calculator never looks at).
bool agree(Ext a, Ext b) { return (isnan(a) && isnan(b)) || sameBits(a, b); }

std::string bits(Ext x) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", x.signExponent(),
                  static_cast<unsigned long long>(x.significand()));
    return text;
}

// ---------------------------------------------------------------- rules

TEST(ExtRules, WideningsAreExact) {
    EXPECT_TRUE(sameBits(Ext(1.0f), Ext::fromBits(0x3FFF, Ext::kIntegerBit)));
    EXPECT_TRUE(sameBits(Ext(-3), Ext::fromBits(0xC000, 0xC000000000000000)));
    EXPECT_TRUE(sameBits(Ext(std::numeric_limits<float>::denorm_min()), Ext::fromBits(0x3FFF - 149, Ext::kIntegerBit)));
    EXPECT_TRUE(
        sameBits(Ext(std::numeric_limits<double>::denorm_min()), Ext::fromBits(0x3FFF - 1074, Ext::kIntegerBit)));
    EXPECT_TRUE(sameBits(Ext(std::uint64_t{~0ULL}), Ext::fromBits(0x3FFF + 63, ~0ULL)));
    EXPECT_TRUE(sameBits(Ext(std::int64_t{INT64_MIN}), Ext::fromBits(0xC000 + 62, Ext::kIntegerBit)));
    EXPECT_TRUE(sameBits(Ext(-0.0f), -Ext{}));
    EXPECT_TRUE(isinf(Ext(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(isnan(Ext(std::numeric_limits<double>::quiet_NaN())));
}

TEST(ExtRules, BitPatternsAreCanonicalised) {
    // A pseudo-denormal is the smallest normal's neighbour written the old way.
    EXPECT_TRUE(sameBits(Ext::fromBits(0, Ext::kIntegerBit | 5), Ext::fromBits(1, Ext::kIntegerBit | 5)));
    // An unnormal is refused (at run time: the default NaN).
    volatile std::uint64_t unnormal = 0x4000000000000000;
    EXPECT_TRUE(isnan(Ext::fromBits(0x3FFF, unnormal)));
}

TEST(ExtRules, SpecialValues) {
    const Ext inf = Ext::infinity(), zero{}, one = 1;
    struct Case {
        const char* what;
        Ext got;
        Ext want;
    } cases[] = {
        {"0/0", zero / zero, Ext::defaultNaN()},
        {"inf/inf", inf / inf, Ext::defaultNaN()},
        {"inf-inf", inf - inf, Ext::defaultNaN()},
        {"0*inf", zero * inf, Ext::defaultNaN()},
        {"1/0", one / zero, inf},
        {"-1/0", -one / zero, -inf},
        {"1/-0", one / -zero, -inf},
        {"1-1", one - one, zero},
        {"-0 + -0", -zero + -zero, -zero},
        {"-0 + 0", -zero + zero, zero},
        {"log 0", numeric::log(zero), -inf},
        {"log -1", numeric::log(-one), Ext::defaultNaN()},
        {"log inf", numeric::log(inf), inf},
        {"log 1", numeric::log(one), zero},
        {"nearbyint 2.5", nearbyint(Ext(2.5f)), Ext(2)},
        {"nearbyint 3.5", nearbyint(Ext(3.5f)), Ext(4)},
        {"nearbyint -0.5", nearbyint(Ext(-0.5f)), -zero},
        {"nearbyint 0.5000001", nearbyint(Ext(0.5000001f)), one},
        {"largest + largest", Ext::fromBits(0x7FFE, ~0ULL) + Ext::fromBits(0x7FFE, ~0ULL), inf},
        {"smallest / 2", Ext::fromBits(0, 1) / Ext(2), zero},
        {"smallest * 1.5", Ext::fromBits(0, 1) * Ext(1.5f), Ext::fromBits(0, 2)},
    };
    for (const Case& c : cases) EXPECT_TRUE(agree(c.got, c.want)) << c.what << ": " << bits(c.got);
    EXPECT_FALSE(Ext::defaultNaN() == Ext::defaultNaN());
    EXPECT_TRUE(Ext::defaultNaN() != Ext::defaultNaN());
    EXPECT_FALSE(Ext::defaultNaN() < one || Ext::defaultNaN() >= one);
    EXPECT_TRUE(-zero == zero);
    EXPECT_EQ(ilogb(Ext(1000)), 9);
    EXPECT_EQ(ilogb(Ext::fromBits(0, 1)), -16445);
    EXPECT_EQ(static_cast<std::uint64_t>(Ext(12345.99f)), 12345u);
    EXPECT_EQ(static_cast<std::uint64_t>(Ext(-0.75f)), 0u);
}

// The large powers of ten are the extended values nearest to the exact
// powers: 10^(8 x 2^i) = 5^(8 x 2^i) x 2^(8 x 2^i), the power of five
// formed exactly in wide integers and rounded once.
TEST(ExtRules, PowerOfTenConstantsAreTheNearestValues) {
    for (int i = 0; i < 10; ++i) {
        const int k = 8 << i;
        // 5^k in base 2^32 limbs.
        std::uint32_t limbs[600] = {1};
        int used = 1;
        for (int j = 0; j < k; ++j) {
            std::uint64_t carry = 0;
            for (int l = 0; l < used; ++l) {
                const std::uint64_t v = std::uint64_t{limbs[l]} * 5 + carry;
                limbs[l] = static_cast<std::uint32_t>(v);
                carry = v >> 32;
            }
            if (carry != 0) limbs[used++] = static_cast<std::uint32_t>(carry);
        }
        // The top 128 bits and whether any bit below is set.
        const int topBits = 32 * (used - 1) + (32 - std::countl_zero(limbs[used - 1]));
        Ext::Wide window = 0;
        bool sticky = false;
        for (int b = topBits - 1; b >= 0; --b) {
            const bool bit = (limbs[b / 32] >> (b % 32)) & 1;
            if (topBits - 1 - b < 128)
                window = (window << 1) | (bit ? 1 : 0);
            else
                sticky = sticky || bit;
        }
        if (topBits < 128) window <<= 128 - topBits;
        const Ext want = Ext::fromWide(false, topBits - 1 + k, window, sticky);
        EXPECT_TRUE(sameBits(largePowersOfTen()[i], want)) << "10^" << k << ": " << bits(largePowersOfTen()[i]);
    }
}

// ---------------------------------------------------------------- generators

// Each draws one operand pair. Every draw from the generator is a statement
// of its own (or an element of a braced list, which runs left to right):
// the order in which a compiler evaluates a call's arguments is unspecified
// and differs between compilers and CPUs.
struct Pair {
    Ext a, b;
};

Ext fromFields(bool negative, int field, std::uint64_t significand) {
    return Ext::fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field), significand);
}

// Finite values of any exponent, subnormals included.
Pair wideExponents(std::mt19937_64& g) {
    auto one = [&] {
        const int field = static_cast<int>(g() % 0x7FFF);
        const std::uint64_t s = g();
        const bool negative = g() & 1;
        return fromFields(negative, field, field == 0 ? s >> 1 : s | Ext::kIntegerBit);
    };
    return {one(), one()};
}

// Exponents a few apart: cancellation, carries, the alignment shifts.
Pair closeExponents(std::mt19937_64& g) {
    const int field = 1 + static_cast<int>(g() % 0x7FFD);
    const int other = std::clamp(field + static_cast<int>(g() % 9) - 4, 1, 0x7FFE);
    auto one = [&](int f) {
        const bool negative = g() & 1;
        return fromFields(negative, f, g() | Ext::kIntegerBit);
    };
    const Ext a = one(field);
    return {a, one(other)};
}

// Significands of a few bits, one unit off or not: sums, products and
// quotients that land on ties or next to them.
Pair shortSignificands(std::mt19937_64& g) {
    auto one = [&] {
        const int width = 1 + static_cast<int>(g() % 40);
        std::uint64_t s = (g() | 1ULL << 63) & ~((1ULL << (64 - width)) - 1);
        const int nudge = static_cast<int>(g() % 3);
        if (nudge == 1) s += 1;
        if (nudge == 2 && (s << 1) != 0) s -= 1;
        const int field = 0x3FFF + static_cast<int>(g() % 200) - 100;
        const bool negative = g() & 1;
        return fromFields(negative, field, s | Ext::kIntegerBit);
    };
    return {one(), one()};
}

// Any 80 bits but the unnormals, which the x87 itself refuses.
Pair rawPatterns(std::mt19937_64& g) {
    auto one = [&] {
        for (;;) {
            const auto se = static_cast<std::uint16_t>(g());
            const std::uint64_t s = g();
            if ((se & 0x7FFF) != 0 && (s & Ext::kIntegerBit) == 0) continue;
            return Ext::fromBits(se, s);
        }
    };
    return {one(), one()};
}

// Zeros, infinities, NaNs, the ends of the range and values near them.
Pair specials(std::mt19937_64& g) {
    auto one = [&]() -> Ext {
        const bool negative = g() & 1;
        const std::uint64_t kind = g() % 9, r = g(), s = g();
        switch (kind) {
            case 0: return negative ? -Ext{} : Ext{};
            case 1: return Ext::infinity(negative);
            case 2: return Ext::fromBits(0x7FFF, 0xC000000000000000 | (s >> 2));  // quiet NaN
            case 3: return fromFields(negative, 0, s >> (1 + r % 63));            // subnormal
            case 4: return fromFields(negative, 1 + static_cast<int>(r % 70), s | Ext::kIntegerBit);
            case 5: return fromFields(negative, 0x7FFE - static_cast<int>(r % 70), s | Ext::kIntegerBit);
            case 6: return fromFields(negative, 0x3FFF + static_cast<int>(r % 130) - 65, s | Ext::kIntegerBit);
            case 7: return Ext(negative ? -1 : 1);
            default: return fromFields(negative, 0x3FFF + 8000 - static_cast<int>(r % 16000), Ext::kIntegerBit);
        }
    };
    return {one(), one()};
}

struct Generator {
    const char* name;
    Pair (*draw)(std::mt19937_64&);
    std::uint64_t seed;
};

const Generator kGenerators[] = {
    {"wide exponents", wideExponents, 1},           {"close exponents", closeExponents, 2},
    {"short significands", shortSignificands, 3},   {"raw bit patterns", rawPatterns, 4},
    {"specials, overflow, underflow", specials, 5},
};

// ---------------------------------------------------------------- digest

// FNV-1a over each result's 80 bits in a fixed order (NaNs as one value),
// each result formed in a statement of its own: the order in which a
// compiler evaluates arguments plays no part.
class Digest {
public:
    void add(Ext x) {
        if (isnan(x)) x = Ext::defaultNaN();
        addWord(x.signExponent(), 2);
        addWord(x.significand(), 8);
    }
    void add(std::uint64_t word) { addWord(word, 8); }
    // A narrowing's bits (NaNs as one value).
    void add(float x) {
        add(std::uint64_t{std::bit_cast<std::uint32_t>(std::isnan(x) ? std::numeric_limits<float>::quiet_NaN() : x)});
    }
    void add(double x) {
        add(std::bit_cast<std::uint64_t>(std::isnan(x) ? std::numeric_limits<double>::quiet_NaN() : x));
    }
    std::uint64_t value() const { return h_; }

private:
    void addWord(std::uint64_t w, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            h_ ^= (w >> (8 * i)) & 0xFF;
            h_ *= 0x100000001B3ULL;
        }
    }
    std::uint64_t h_ = 0xCBF29CE484222325ULL;
};

// The operations of the cross-check, on one pair, into a digest.
void digestPair(Digest& d, Ext a, Ext b) {
    const Ext sum = a + b;
    d.add(sum);
    const Ext difference = a - b;
    d.add(difference);
    const Ext product = a * b;
    d.add(product);
    const Ext quotient = a / b;
    d.add(quotient);
    const std::uint64_t order = (a < b ? 1u : 0u) | (a <= b ? 2u : 0u) | (a == b ? 4u : 0u);
    d.add(order);
    const float single = static_cast<float>(a);
    d.add(single);
    const double wide = static_cast<double>(b);
    d.add(wide);
    const Ext rounded = nearbyint(a);
    d.add(rounded);
}

// Recomputed on every CPU from the same seeds; the x87 reference gives the
// same value (checked below where it runs).
constexpr int kDigestCases = 20000;
constexpr std::uint64_t kDigest = 14000952218662124012ULL;

// The digest of `digestOne` over the pairs of every generator.
std::uint64_t digestOfTheGenerators(void (*digestOne)(Digest&, Ext, Ext) = digestPair) {
    Digest d;
    for (const Generator& gen : kGenerators) {
        std::mt19937_64 g(gen.seed);
        for (int i = 0; i < kDigestCases; ++i) {
            const Pair p = gen.draw(g);
            digestOne(d, p.a, p.b);
        }
    }
    return d.value();
}

TEST(ExtDigest, EveryCpuGivesTheSameResults) { EXPECT_EQ(digestOfTheGenerators(), kDigest); }

// ---------------------------------------------------------------- x87 reference

#if PIPEHEAD_X87_REFERENCE

long double hardware(Ext x) {
    long double v = 0;
    const std::uint64_t s = x.significand();
    const std::uint16_t se = x.signExponent();
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &s, 8);
    std::memcpy(bytes + 8, &se, 2);
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

Ext fromHardware(long double v) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    std::uint64_t s;
    std::uint16_t se;
    std::memcpy(&s, bytes, 8);
    std::memcpy(&se, bytes + 8, 2);
    if ((se & 0x7FFF) == 0x7FFF && (s << 1) != 0) return Ext::defaultNaN();
    return Ext::fromBits(se, s);
}

// The hardware's result of each operation, in the same order.
void digestPairOnHardware(Digest& d, Ext ea, Ext eb) {
    const volatile long double a = hardware(ea), b = hardware(eb);
    d.add(fromHardware(a + b));
    d.add(fromHardware(a - b));
    d.add(fromHardware(a * b));
    d.add(fromHardware(a / b));
    const std::uint64_t order = (a < b ? 1u : 0u) | (a <= b ? 2u : 0u) | (a == b ? 4u : 0u);
    d.add(order);
    const float single = static_cast<float>(a);
    d.add(single);
    const double wide = static_cast<double>(b);
    d.add(wide);
    d.add(fromHardware(std::nearbyint(a)));
}

struct Mismatch {
    int count = 0;
    std::string first;
    void note(const char* op, Ext a, Ext b, Ext got, Ext want) {
        if (count++ == 0)
            first = std::string(op) + " of " + bits(a) + " and " + bits(b) + ": " + bits(got) + ", x87 " + bits(want);
    }
    void noteWord(const char* op, Ext a, Ext b, std::uint64_t got, std::uint64_t want) {
        if (count++ == 0)
            first = std::string(op) + " of " + bits(a) + " and " + bits(b) + ": " + std::to_string(got) + ", x87 " +
                    std::to_string(want);
    }
};

class X87CrossCheck : public ::testing::TestWithParam<int> {};

TEST_P(X87CrossCheck, AgreesBitForBit) {
    const Generator& gen = kGenerators[GetParam()];
    std::mt19937_64 g(gen.seed * 7919 + 11);
    Mismatch m;
    for (int i = 0; i < kCasesPerGenerator; ++i) {
        const Pair p = gen.draw(g);
        const volatile long double a = hardware(p.a), b = hardware(p.b);
        const Ext sum = p.a + p.b, difference = p.a - p.b, product = p.a * p.b, quotient = p.a / p.b;
        if (!agree(sum, fromHardware(a + b))) m.note("+", p.a, p.b, sum, fromHardware(a + b));
        if (!agree(difference, fromHardware(a - b))) m.note("-", p.a, p.b, difference, fromHardware(a - b));
        if (!agree(product, fromHardware(a * b))) m.note("*", p.a, p.b, product, fromHardware(a * b));
        if (!agree(quotient, fromHardware(a / b))) m.note("/", p.a, p.b, quotient, fromHardware(a / b));
        const unsigned ours = (p.a < p.b) | (p.a <= p.b) << 1 | (p.a == p.b) << 2 | (p.a != p.b) << 3 |
                              (p.a > p.b) << 4 | (p.a >= p.b) << 5;
        const unsigned x87 = (a < b) | (a <= b) << 1 | (a == b) << 2 | (a != b) << 3 | (a > b) << 4 | (a >= b) << 5;
        if (ours != x87) m.noteWord("compare", p.a, p.b, ours, x87);
        const float single = static_cast<float>(p.a), hardSingle = static_cast<float>(a);
        if (!(std::isnan(single) && std::isnan(hardSingle)) &&
            std::bit_cast<std::uint32_t>(single) != std::bit_cast<std::uint32_t>(hardSingle))
            m.noteWord("to float", p.a, p.b, std::bit_cast<std::uint32_t>(single),
                       std::bit_cast<std::uint32_t>(hardSingle));
        const double wide = static_cast<double>(p.b), hardWide = static_cast<double>(b);
        if (!(std::isnan(wide) && std::isnan(hardWide)) &&
            std::bit_cast<std::uint64_t>(wide) != std::bit_cast<std::uint64_t>(hardWide))
            m.noteWord("to double", p.a, p.b, std::bit_cast<std::uint64_t>(wide),
                       std::bit_cast<std::uint64_t>(hardWide));
        const Ext rounded = nearbyint(p.a);
        if (!agree(rounded, fromHardware(std::nearbyint(a))))
            m.note("nearbyint", p.a, p.b, rounded, fromHardware(std::nearbyint(a)));
        if (isfinite(p.a) && !p.a.isZero() && ilogb(p.a) != std::ilogb(a))
            m.noteWord("ilogb", p.a, p.b, static_cast<std::uint64_t>(ilogb(p.a)),
                       static_cast<std::uint64_t>(std::ilogb(a)));
        // The C cast is defined for values in [0, 2^64) only.
        if (a >= 0 && a < 0x1p64L) {
            const auto truncated = static_cast<std::uint64_t>(p.a), hardTruncated = static_cast<std::uint64_t>(a);
            if (truncated != hardTruncated) m.noteWord("to uint64", p.a, p.b, truncated, hardTruncated);
        }
        // Widening from the float and double of the same bits.
        const auto floatBits = static_cast<std::uint32_t>(g());
        const auto doubleBits = g();
        const float f = std::bit_cast<float>(floatBits);
        const double dbl = std::bit_cast<double>(doubleBits);
        if (!agree(Ext(f), fromHardware(static_cast<long double>(f))))
            m.note("from float", Ext(f), Ext{}, Ext(f), fromHardware(static_cast<long double>(f)));
        if (!agree(Ext(dbl), fromHardware(static_cast<long double>(dbl))))
            m.note("from double", Ext(dbl), Ext{}, Ext(dbl), fromHardware(static_cast<long double>(dbl)));
    }
    EXPECT_EQ(m.count, 0) << gen.name << ", first: " << m.first;
}

INSTANTIATE_TEST_SUITE_P(Generators, X87CrossCheck, ::testing::Range(0, static_cast<int>(std::size(kGenerators))));

TEST(ExtDigest, TheX87GivesTheCheckedInDigest) { EXPECT_EQ(digestOfTheGenerators(digestPairOnHardware), kDigest); }

// The product's digits do not depend on the unit's state: set it as 64-bit
// Windows may hand it over (53-bit precision) and round toward zero, and
// the program's type gives the same results.
TEST(ExtDigest, TheUnitsControlWordPlaysNoPart) {
    const std::uint16_t saved = x87ControlWord();
    setX87ControlWord(static_cast<std::uint16_t>((saved & ~(kX87PrecisionMask | kX87RoundingMask)) | kX87Precision53 |
                                                 kX87RoundToZero));
    const std::uint64_t digest = digestOfTheGenerators();
    const Ext third = numeric::log(Ext(3)) / Ext(7);
    setX87ControlWord(saved);
    EXPECT_EQ(digest, kDigest);
    EXPECT_TRUE(sameBits(third, numeric::log(Ext(3)) / Ext(7)));
}

#endif

}  // namespace
