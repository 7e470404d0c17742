#include "console/power_of_ten.h"

namespace {

using numeric::Ext;

constexpr int kSmall[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
// 10^(8 * 2^i), each the extended value nearest to the exact power.
constexpr Ext kLarge[10] = {
    Ext::fromBits(0x4019, 0xBEBC200000000000),  // 1e8
    Ext::fromBits(0x4034, 0x8E1BC9BF04000000),  // 1e16
    Ext::fromBits(0x4069, 0x9DC5ADA82B70B59E),  // 1e32
    Ext::fromBits(0x40D3, 0xC2781F49FFCFA6D5),  // 1e64
    Ext::fromBits(0x41A8, 0x93BA47C980E98CE0),  // 1e128
    Ext::fromBits(0x4351, 0xAA7EEBFB9DF9DE8E),  // 1e256
    Ext::fromBits(0x46A3, 0xE319A0AEA60E91C7),  // 1e512
    Ext::fromBits(0x4D48, 0xC976758681750C17),  // 1e1024
    Ext::fromBits(0x5A92, 0x9E8B3B5DC53D5DE5),  // 1e2048
    Ext::fromBits(0x7525, 0xC46052028A20979B),  // 1e4096
};

}  // namespace

Ext powerOfTen(int k) {
    if (k < 0) return Ext{};
    if (k >= 8192) return Ext::infinity();
    Ext p = kSmall[k & 7];
    int bits = k >> 3;
    for (int i = 0; bits != 0; ++i, bits >>= 1)
        if (bits & 1) p *= kLarge[i];
    return p;
}

const Ext* largePowersOfTen() { return kLarge; }
