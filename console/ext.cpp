// The natural logarithm of the extended type, correctly rounded.
//
// x = 2^e x m with m in [1, 2). With i the six bits of m after its integer
// bit, m lies in [1 + i/64, 1 + (i+1)/64); r = k/1024 with k = ceil(65536 /
// (64 + i)) is just above its reciprocal, so t = m r - 1 lies in [0, 0.0167)
// and is exact (a 64-bit significand times a 10-bit k). Then
//
//   ln x = e ln 2 + ln(1 + t) - ln r
//
// with ln(1 + t) from its series in Horner form, and ln 2 and -ln r =
// 2 atanh((1024 - k) / (1024 + k)) from the atanh series of a ratio of small
// integers, computed once per precision at first use. Everything is unsigned
// fixed point with n 64-bit limbs below the point (u = 2^-64n), the whole
// part in one more limb.
//
// The error bound, |R - ln x| < 4u for the computed R:
//   - t is exact; each 1/j of the series is truncated (< u), each product is
//     truncated (< u); in Horner's scheme the error of a step is at most 2u
//     plus t (< 2^-5.9) times the error of the step before, so at most
//     2u / (1 - t) < 2.04u, and the last two products and the subtraction
//     leave at most 1.03u in ln(1 + t);
//   - the series stops after the term t^N / N, N = 11n + 1: what follows is
//     below t^(N+1) / (N+1) < 2^-5.9(11n + 2) < 2^-11 u;
//   - -ln r and ln 2 are summed with one limb more (at most 1,200 truncations
//     of 2^-64(n+1) each, under 2^-53 u) and -ln r is then truncated (< u);
//     e ln 2 is formed from that ln 2 times |e| < 2^15, then truncated (< u);
//   - the final sum or difference is exact.
// So the sum stays below 1.03u + 1.01u + 1.01u < 4u. When R - 4u and R + 4u
// round to the same extended value, that value is the correctly rounded
// ln x. Otherwise ln x lies too close to a rounding boundary (between two
// neighbours of the extended type, or on a neighbour's tie) and the
// computation is repeated with more limbs: 2, then 4, then 8 (u = 2^-512).
// The logarithm of a number other than 1 is never a rational number, so it
// is never exactly on a boundary; the arguments next to 1 (1 + k 2^-64, with
// logarithms near k 2^-64 - k^2 2^-129 + k^3 2^-194 / 3) are decided at 4
// limbs. Were an argument undecided at 8 limbs, its 512-bit value would be
// rounded as it stands; none is known to need that.
#include <bit>

#include "console/ext.h"

namespace numeric {
namespace {

using Wide = Ext::Wide;

constexpr int kLevels = 3;
constexpr int kLevelLimbs[kLevels] = {2, 4, 8};
constexpr int kMaxLimbs = 8;
constexpr int kMaxTerms = 11 * kMaxLimbs + 1;
constexpr int kErrorUnits = 4;

// Fractions: limb [0] the least significant, [n - 1] the most.
using Limbs = std::uint64_t[kMaxLimbs + 1];

constexpr std::uint64_t reciprocalNumerator(int i) {
    return (65536 + static_cast<std::uint64_t>(64 + i) - 1) / static_cast<std::uint64_t>(64 + i);
}

void copyLimbs(std::uint64_t* out, const std::uint64_t* in, int n) {
    for (int j = 0; j < n; ++j) out[j] = in[j];
}

bool isZero(const std::uint64_t* a, int n) {
    for (int j = 0; j < n; ++j)
        if (a[j] != 0) return false;
    return true;
}

// a += b, the carry out returned.
std::uint64_t addLimbs(std::uint64_t* a, const std::uint64_t* b, int n) {
    std::uint64_t carry = 0;
    for (int j = 0; j < n; ++j) {
        const Wide s = Wide{a[j]} + b[j] + carry;
        a[j] = static_cast<std::uint64_t>(s);
        carry = static_cast<std::uint64_t>(s >> 64);
    }
    return carry;
}

// a -= b, the borrow out returned.
std::uint64_t subtractLimbs(std::uint64_t* a, const std::uint64_t* b, int n) {
    std::uint64_t borrow = 0;
    for (int j = 0; j < n; ++j) {
        const std::uint64_t d = a[j] - b[j] - borrow;
        borrow = (a[j] < b[j] || (a[j] == b[j] && borrow != 0)) ? 1 : 0;
        a[j] = d;
    }
    return borrow;
}

// out = a x b truncated, both fractions of n limbs; out may be a or b.
void multiplyFractions(std::uint64_t* out, const std::uint64_t* a, const std::uint64_t* b, int n) {
    std::uint64_t product[2 * kMaxLimbs] = {};
    for (int i = 0; i < n; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < n; ++j) {
            const Wide p = Wide{a[i]} * b[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint64_t>(p);
            carry = static_cast<std::uint64_t>(p >> 64);
        }
        product[i + n] = carry;
    }
    copyLimbs(out, product + n, n);
}

// a = (a x m + top x 2^64n) / d truncated, for a result below 1.
void scaleFraction(std::uint64_t* a, std::uint64_t m, std::uint64_t top, std::uint64_t d, int n) {
    std::uint64_t carry = 0;
    for (int j = 0; j < n; ++j) {
        const Wide p = Wide{a[j]} * m + carry;
        a[j] = static_cast<std::uint64_t>(p);
        carry = static_cast<std::uint64_t>(p >> 64);
    }
    Wide rest = Wide{carry} + top;  // below d, as the result is below 1
    for (int j = n - 1; j >= 0; --j) {
        const Wide cur = (rest << 64) | a[j];
        a[j] = static_cast<std::uint64_t>(cur / d);
        rest = cur % d;
    }
}

// 2 atanh(p / q) = ln((q + p) / (q - p)) for 0 <= p / q <= 1/3, a fraction
// of n limbs.
void doubleAtanh(std::uint64_t* out, std::uint64_t p, std::uint64_t q, int n) {
    Limbs w = {}, term = {}, sum = {};
    scaleFraction(w, 0, p, q, n);  // p / q
    for (std::uint64_t j = 0; !isZero(w, n); ++j) {
        copyLimbs(term, w, n);
        scaleFraction(term, 1, 0, 2 * j + 1, n);
        addLimbs(sum, term, n);
        scaleFraction(w, p * p, 0, q * q, n);
    }
    // Twice the sum (below 1 for every ratio used).
    for (int j = n - 1; j > 0; --j) sum[j] = (sum[j] << 1) | (sum[j - 1] >> 63);
    sum[0] <<= 1;
    copyLimbs(out, sum, n);
}

// The constants of one precision.
struct Level {
    int limbs = 0;
    int terms = 0;
    std::uint64_t inverse[kMaxTerms + 1][kMaxLimbs] = {};  // 1/j, j >= 2
    std::uint64_t minusLnR[64][kMaxLimbs] = {};
    std::uint64_t ln2[kMaxLimbs + 1] = {};  // one limb more
};

Level makeLevel(int limbs) {
    Level level;
    level.limbs = limbs;
    level.terms = 11 * limbs + 1;
    for (int j = 2; j <= level.terms; ++j) scaleFraction(level.inverse[j], 0, 1, static_cast<std::uint64_t>(j), limbs);
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t k = reciprocalNumerator(i);
        Limbs wide = {};
        doubleAtanh(wide, 1024 - k, 1024 + k, limbs + 1);
        copyLimbs(level.minusLnR[i], wide + 1, limbs);
    }
    doubleAtanh(level.ln2, 1, 3, limbs + 1);
    return level;
}

const Level& level(int index) {
    switch (index) {
        case 0: {
            static const Level l = makeLevel(kLevelLimbs[0]);
            return l;
        }
        case 1: {
            static const Level l = makeLevel(kLevelLimbs[1]);
            return l;
        }
        default: {
            static const Level l = makeLevel(kLevelLimbs[2]);
            return l;
        }
    }
}

// A fixed-point magnitude: whole part and n fraction limbs.
struct Fixed {
    std::uint64_t limb[kMaxLimbs + 1] = {};  // [n] the whole part
};

Ext roundFixed(const Fixed& r, int n, bool negative) {
    int top = n;
    while (top > 0 && r.limb[top] == 0) --top;
    if (r.limb[top] == 0) return negative ? -Ext{} : Ext{};
    const int shift = std::countl_zero(r.limb[top]);
    const std::uint64_t hi = r.limb[top];
    const std::uint64_t mid = top >= 1 ? r.limb[top - 1] : 0;
    const std::uint64_t lo = top >= 2 ? r.limb[top - 2] : 0;
    Wide window = ((Wide{hi} << 64) | mid) << shift;
    if (shift != 0) window |= lo >> (64 - shift);
    bool sticky = (lo << shift) != 0;
    for (int j = 0; j < top - 2 && !sticky; ++j) sticky = r.limb[j] != 0;
    const int exponent = 64 * top + 63 - shift - 64 * n;
    return Ext::fromWide(negative, exponent, window, sticky);
}

struct Attempt {
    Ext value;
    bool decided;
};

// ln(2^e x sig/2^63) at one precision.
Attempt logAt(int e, std::uint64_t sig, const Level& lv) {
    const int n = lv.limbs;
    const int i = static_cast<int>((sig >> 57) & 63);
    // t = sig k / 2^73 - 1 = x / 2^73, x < 2^68: its bits fill the top two limbs.
    const Wide x = Wide{sig} * reciprocalNumerator(i) - (Wide{1} << 73);
    Limbs t = {};
    t[n - 1] = static_cast<std::uint64_t>(x >> 9);
    t[n - 2] = static_cast<std::uint64_t>(x << 55);

    // ln(1 + t) = t - t (t (1/2 - t (1/3 - t (1/4 - ...)))).
    Limbs q = {}, product = {};
    copyLimbs(q, lv.inverse[lv.terms], n);
    for (int j = lv.terms - 1; j >= 2; --j) {
        multiplyFractions(product, t, q, n);
        copyLimbs(q, lv.inverse[j], n);
        subtractLimbs(q, product, n);
    }
    multiplyFractions(product, t, q, n);
    multiplyFractions(product, t, product, n);
    Limbs lnM = {};
    copyLimbs(lnM, t, n);
    subtractLimbs(lnM, product, n);
    addLimbs(lnM, lv.minusLnR[i], n);  // ln m, below ln 2

    // |e| ln 2, from ln 2 with its extra limb, then truncated.
    const auto magnitude = static_cast<std::uint64_t>(e < 0 ? -e : e);
    std::uint64_t scaled[kMaxLimbs + 2] = {};
    std::uint64_t carry = 0;
    for (int j = 0; j <= n; ++j) {
        const Wide p = Wide{lv.ln2[j]} * magnitude + carry;
        scaled[j] = static_cast<std::uint64_t>(p);
        carry = static_cast<std::uint64_t>(p >> 64);
    }
    Fixed r;
    copyLimbs(r.limb, scaled + 1, n);
    r.limb[n] = carry;

    const bool negative = e < 0;
    Fixed lnMFixed;
    copyLimbs(lnMFixed.limb, lnM, n);
    if (negative)
        subtractLimbs(r.limb, lnMFixed.limb, n + 1);  // |e| ln 2 > ln 2 > ln m
    else
        addLimbs(r.limb, lnMFixed.limb, n + 1);

    Fixed error;
    error.limb[0] = kErrorUnits;
    Fixed low = r, high = r;
    if (subtractLimbs(low.limb, error.limb, n + 1) != 0) return {roundFixed(r, n, negative), false};
    addLimbs(high.limb, error.limb, n + 1);
    const Ext a = roundFixed(low, n, negative), b = roundFixed(high, n, negative);
    const bool decided = a.signExponent() == b.signExponent() && a.significand() == b.significand();
    return {decided ? a : roundFixed(r, n, negative), decided};
}

struct LogResult {
    Ext value;
    int tries;
};

LogResult logWithTries(Ext x) {
    if (x.isNaN()) return {x + Ext{}, 0};
    if (x.isZero()) return {Ext::infinity(true), 0};
    if (x.isNegative()) return {Ext::defaultNaN(), 0};
    if (x.isInf()) return {x, 0};
    if (x == Ext{1}) return {Ext{}, 0};
    const int e = x.leadingExponent();
    const std::uint64_t sig = x.normalizedSignificand();
    Attempt a{};
    for (int index = 0; index < kLevels; ++index) {
        a = logAt(e, sig, level(index));
        if (a.decided) return {a.value, index + 1};
    }
    return {a.value, kLevels};
}

}  // namespace

Ext log(Ext x) { return logWithTries(x).value; }

int logPrecisionsTried(Ext x) { return logWithTries(x).tries; }

}  // namespace numeric
