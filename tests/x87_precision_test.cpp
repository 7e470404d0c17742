// The arithmetic unit as the reset leaves it: 64-bit precision and round to
// nearest on the calculator's thread, whatever the system started it at.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "console/console.h"
#include "console/x87_control.h"
#include "console_fixture.h"

#if defined(__i386__) || defined(__x86_64__)

namespace {

// 1 + 2^-63 - 1: 2^-63 with a 64-bit significand, 0 with a 53-bit one.
long double lowestBitOfOne() {
    volatile long double one = 1.0L;
    volatile long double tiny = std::ldexp(1.0L, -63);
    volatile long double sum = one + tiny;
    return sum - one;
}

class X87PrecisionTest : public ConsoleTest {
protected:
    void TearDown() override {
        setExtendedPrecision();
        std::fesetround(FE_TONEAREST);
        ConsoleTest::TearDown();
    }
    // The unit as 64-bit Windows may hand it over: 53-bit precision, and
    // here rounding towards zero too.
    static void startLikeWindows() {
        const auto word = x87ControlWord();
        setX87ControlWord(
            static_cast<std::uint16_t>((word & ~(kX87PrecisionMask | kX87RoundingMask)) | kX87Precision53 | 0x0C00));
    }
};

TEST_F(X87PrecisionTest, TheResetPutsTheUnitAt64BitsAndRoundToNearest) {
    startLikeWindows();
    ASSERT_EQ(lowestBitOfOne(), 0.0L)
        << "the unit at 53 bits should lose the lowest bit (the check would prove nothing)";

    clearAndRestart();

    EXPECT_EQ(x87ControlWord() & (kX87PrecisionMask | kX87RoundingMask), kX87Precision64 | kX87RoundNearest);
    EXPECT_EQ(lowestBitOfOne(), std::ldexp(1.0L, -63));
    // Round to nearest even: 1 + 3/4 of the last place rounds up, 1 + 1/2 of it to even (down).
    volatile long double one = 1.0L, threeQuarters = std::ldexp(3.0L, -65), half = std::ldexp(1.0L, -64);
    EXPECT_EQ(one + threeQuarters, 1.0L + std::ldexp(1.0L, -63));
    EXPECT_EQ(one + half, 1.0L);
}

TEST_F(X87PrecisionTest, TheErrorReportResetsTheUnitToo) {
    startLikeWindows();
    EXPECT_THROW(runError(11), ProgramEnd);
    EXPECT_EQ(lowestBitOfOne(), std::ldexp(1.0L, -63));
}

TEST(X87Control, LongDoubleIsTheExtendedType) {
    EXPECT_GE(std::numeric_limits<long double>::digits, 64);
    EXPECT_TRUE(setExtendedPrecision());
}

}  // namespace

#endif
