/*
 * Reads and loads the x87 control word through inline assembly and builds on that pair to set
 * precision and rounding; on other processors the same functions touch nothing.
 */
#include "console/x87_control.h"

#include <limits>

static_assert(std::numeric_limits<long double>::digits >= 64,
              "pipehead needs long double with a 64-bit significand (the x87 extended type): its digits depend on "
              "it; build with GCC or Clang for x86 (MinGW-w64 on Windows), not with a compiler whose long double "
              "is double");

#if defined(__i386__) || defined(__x86_64__)

std::uint16_t x87ControlWord() {
    std::uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void setX87ControlWord(std::uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

bool setExtendedPrecision() {
    const auto old = x87ControlWord();
    // Both fields are cleared before they are set, and the other bits stay: 0x027F becomes 0x037F.
    const auto want = static_cast<std::uint16_t>((old & ~(kX87PrecisionMask | kX87RoundingMask)) | kX87Precision64 |
                                                 kX87RoundNearest);
    if (want != old) setX87ControlWord(want);
    // Reads the word again, so the result tells what the unit holds, not what was asked.
    return (x87ControlWord() & (kX87PrecisionMask | kX87RoundingMask)) == (kX87Precision64 | kX87RoundNearest);
}

#else

std::uint16_t x87ControlWord() { return 0; }
void setX87ControlWord(std::uint16_t) {}
bool setExtendedPrecision() { return true; }

#endif
