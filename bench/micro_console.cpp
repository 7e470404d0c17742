// Micro-benchmarks of the console's number texts and conversion, and of the
// poll the calculator makes before every step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/number_parse.h"

namespace {

// Times number formatting, number parsing and the event poll, one call per iteration. Both
// formatting benchmarks draw on the same 1024 positive values, spread over 25 decades; the fixed
// seed makes every call produce the same list.
std::vector<float> sampleValues() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> mantissa(1.0f, 10.0f);
    std::uniform_int_distribution<int> exponent(-12, 12);
    std::vector<float> values(1024);
    for (float& v : values) v = mantissa(rng) * std::pow(10.0f, static_cast<float>(exponent(rng)));
    return values;
}

void BM_formatSingle(benchmark::State& state) {
    const auto values = sampleValues();
    std::size_t i = 0;
    // The mask wraps the index, 1024 becoming 0, and works only while the list's size is a power
    // of two.
    for (auto _ : state) benchmark::DoNotOptimize(formatSingle(values[i++ & 1023]));
}
BENCHMARK(BM_formatSingle);

void BM_formatDouble(benchmark::State& state) {
    const auto values = sampleValues();
    std::size_t i = 0;
    for (auto _ : state) {
        // Dividing by 3 is part of the measured time.
        const numeric::Ext v = numeric::Ext(values[i++ & 1023]) / 3;
        benchmark::DoNotOptimize(formatDouble(v));
    }
}
BENCHMARK(BM_formatDouble);

void BM_parseNumber(benchmark::State& state) {
    const std::vector<std::string> lines = {"2.067", "100", "-1.5e-3", "12345678901234567890", "&HFFFF", "0.00015"};
    std::size_t i = 0;
    for (auto _ : state) {
        std::size_t pos = 0;
        // Six texts need a remainder, not a mask; the figure averages over them.
        benchmark::DoNotOptimize(parseNumber(lines[i++ % lines.size()], pos));
    }
}
BENCHMARK(BM_parseNumber);

// Nothing pending: the common case, one relaxed atomic load.
void BM_pollEvents_idle(benchmark::State& state) {
    for (auto _ : state) pollEvents();
}
BENCHMARK(BM_pollEvents_idle);

}  // namespace
