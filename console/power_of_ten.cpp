#include "console/power_of_ten.h"

#include <limits>

namespace {

constexpr long double kSmall[8] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L, 100000.0L, 1000000.0L, 10000000.0L};
// 10^(8 * 2^i), each the extended value nearest to the exact power.
constexpr long double kLarge[10] = {1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};

}  // namespace

long double powerOfTen(int k) {
    if (k < 0) return 0.0L;
    if (k >= 8192) return std::numeric_limits<long double>::infinity();
    long double p = kSmall[k & 7];
    int bits = k >> 3;
    for (int i = 0; bits != 0; ++i, bits >>= 1)
        if (bits & 1) p *= kLarge[i];
    return p;
}
