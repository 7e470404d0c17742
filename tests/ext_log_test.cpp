// The logarithm of the extended type against MPFR's correctly rounded one,
// the hard arguments next to 1 included, and against checked-in vectors
// (made from MPFR) where MPFR is not at hand, as on the cross-built CPUs.
//
// PIPEHEAD_WRITE_LN_VECTORS=FILE writes the vectors anew from MPFR.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/ext.h"

#if PIPEHEAD_HAVE_MPFR
#include <mpfr.h>
#endif

using numeric::Ext;

namespace {

struct Vector {
    std::uint16_t argumentSignExponent;
    std::uint64_t argument;
    std::uint16_t resultSignExponent;
    std::uint64_t result;
};

const Vector kVectors[] = {
#include "tests/ln_vectors.inc"
};

std::string bits(Ext x) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", x.signExponent(),
                  static_cast<unsigned long long>(x.significand()));
    return text;
}

bool sameBits(Ext a, Ext b) { return a.signExponent() == b.signExponent() && a.significand() == b.significand(); }

// The arguments next to 1: 1 + k ulp above it (ulp 2^-63) and 1 - k ulp
// below it (ulp 2^-64), whose logarithms lie next to the midpoints between
// extended values.
Ext nextToOne(int k, bool above) {
    if (above) return Ext::fromBits(0x3FFF, Ext::kIntegerBit + static_cast<std::uint64_t>(k));
    return Ext::fromBits(0x3FFE, ~0ULL - static_cast<std::uint64_t>(k - 1));
}

// A positive finite argument of any binade, subnormals included.
Ext anyArgument(std::mt19937_64& g) {
    const int field = static_cast<int>(g() % 0x7FFF);
    const std::uint64_t s = g();
    return Ext::fromBits(static_cast<std::uint16_t>(field), field == 0 ? s >> (1 + g() % 63) : s | Ext::kIntegerBit);
}

TEST(ExtLog, MatchesTheCheckedInVectors) {
    ASSERT_GT(std::size(kVectors), 1000u);
    int wrong = 0;
    std::string first;
    for (const Vector& v : kVectors) {
        const Ext x = Ext::fromBits(v.argumentSignExponent, v.argument);
        const Ext want = Ext::fromBits(v.resultSignExponent, v.result);
        const Ext got = numeric::log(x);
        if (!sameBits(got, want) && wrong++ == 0) first = "log " + bits(x) + " = " + bits(got) + ", want " + bits(want);
    }
    EXPECT_EQ(wrong, 0) << first;
}

// Right next to 1 the logarithm's last place is finer than the first
// precision's error bound: the retry must run (and its results are the
// vectors' above). Further out it is needed less and less often.
TEST(ExtLog, ArgumentsNextToOneTakeTheRetry) {
    for (int k = 1; k <= 3; ++k) {
        for (bool above : {true, false})
            EXPECT_GE(numeric::logPrecisionsTried(nextToOne(k, above)), 2) << k << (above ? " above" : " below");
    }
    int retried = 0;
    for (int k = 1; k <= 64; ++k) {
        for (bool above : {true, false}) retried += numeric::logPrecisionsTried(nextToOne(k, above)) > 1;
    }
    EXPECT_GE(retried, 8);
    EXPECT_LT(retried, 128);
    std::mt19937_64 g(7);
    int ordinaryRetried = 0;
    for (int i = 0; i < 10000; ++i) {
        Ext x = anyArgument(g);
        ordinaryRetried += numeric::logPrecisionsTried(x) > 1;
    }
    EXPECT_LT(ordinaryRetried, 10) << "arguments far from 1 decide at the first precision";
}

#if PIPEHEAD_HAVE_MPFR

// Arguments within 2^-20 of 1, where the logarithm is small.
Ext nearOne(std::mt19937_64& g) {
    const std::uint64_t offset = g() >> 20;
    return g() & 1 ? Ext::fromBits(0x3FFF, Ext::kIntegerBit + offset) : Ext::fromBits(0x3FFE, ~offset);
}

Ext mpfrLog(Ext x) {
    mpfr_t a, r;
    mpfr_init2(a, 64);
    mpfr_init2(r, 64);
    mpfr_set_uj_2exp(a, x.normalizedSignificand(), x.leadingExponent() - 63, MPFR_RNDN);  // exact
    mpfr_log(r, a, MPFR_RNDN);
    mpz_t z;
    mpz_init(z);
    const long e = mpfr_get_z_2exp(z, r);  // r = z 2^e, |z| < 2^64
    const bool negative = mpz_sgn(z) < 0;
    mpz_abs(z, z);
    const std::uint64_t m = mpz_get_ui(z);
    mpz_clear(z);
    mpfr_clear(a);
    mpfr_clear(r);
    if (m == 0) return Ext{};
    const Ext magnitude = Ext::fromWide(false, static_cast<int>(e) + 63, Ext::Wide{m} << 64, false);
    return negative ? -magnitude : magnitude;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kRandomCases = 20000;
#else
constexpr int kRandomCases = 300000;
#endif

struct Tally {
    int cases = 0, wrong = 0, retried = 0;
    std::string first;
    void check(Ext x) {
        ++cases;
        const Ext got = numeric::log(x), want = mpfrLog(x);
        retried += numeric::logPrecisionsTried(x) > 1;
        if (!sameBits(got, want) && wrong++ == 0) first = "log " + bits(x) + " = " + bits(got) + ", MPFR " + bits(want);
    }
};

TEST(ExtLogMpfr, NextToOne) {
    Tally t;
    for (int k = 1; k <= 20000; ++k) {
        t.check(nextToOne(k, true));
        t.check(nextToOne(k, false));
    }
    std::printf("[ log      ] next to 1: %d arguments, %d took the retry\n", t.cases, t.retried);
    EXPECT_EQ(t.wrong, 0) << t.first;
    EXPECT_GT(t.retried, 0);
}

TEST(ExtLogMpfr, RandomArguments) {
    std::mt19937_64 g(2718);
    Tally far, near;
    for (int i = 0; i < kRandomCases; ++i) {
        far.check(anyArgument(g));
        near.check(nearOne(g));
    }
    std::printf("[ log      ] any binade: %d arguments, %d took the retry; within 2^-20 of 1: %d, %d\n", far.cases,
                far.retried, near.cases, near.retried);
    EXPECT_EQ(far.wrong, 0) << far.first;
    EXPECT_EQ(near.wrong, 0) << near.first;
}

// The vectors as MPFR gives them today; and, asked for, written anew.
TEST(ExtLogMpfr, TheCheckedInVectorsAreMpfrs) {
    for (const Vector& v : kVectors) {
        const Ext x = Ext::fromBits(v.argumentSignExponent, v.argument);
        EXPECT_TRUE(sameBits(mpfrLog(x), Ext::fromBits(v.resultSignExponent, v.result))) << bits(x);
    }
    const char* path = std::getenv("PIPEHEAD_WRITE_LN_VECTORS");
    if (path == nullptr) return;
    std::vector<Ext> arguments;
    for (int k = 1; k <= 400; ++k) {
        arguments.push_back(nextToOne(k, true));
        arguments.push_back(nextToOne(k, false));
    }
    std::mt19937_64 g(31415);
    for (int i = 0; i < 600; ++i) arguments.push_back(anyArgument(g));
    for (int i = 0; i < 400; ++i) arguments.push_back(nearOne(g));
    FILE* out = std::fopen(path, "w");
    ASSERT_NE(out, nullptr) << path;
    std::fprintf(out,
                 "// log(x) correctly rounded, from MPFR: x's sign+exponent and significand, then the result's.\n");
    for (Ext x : arguments) {
        const Ext r = mpfrLog(x);
        std::fprintf(out, "{0x%04x, 0x%016llx, 0x%04x, 0x%016llx},\n", x.signExponent(),
                     static_cast<unsigned long long>(x.significand()), r.signExponent(),
                     static_cast<unsigned long long>(r.significand()));
    }
    std::fclose(out);
}

#endif

}  // namespace
