// Keystroke scripts for comparing builds: the worked dialogues and COUNT
// generated ones, each a file DIR/NAME.keys to feed a build on standard
// input (scripts/test-cross compares the final screens of two builds).
//
//   pipehead_dialogue_scripts DIR COUNT
//
// A generated dialogue follows the calculator's questions with drawn
// answers: pipe sizes, lengths, fittings, flows and heads across their
// ranges, entries of up to 19 digits and with exponents, now and then a
// zero, a negative or a word; the three pipe types, water or another fluid;
// more sections, the pumping power and new flows. The draws use integers
// only, so the files are the same wherever the tool runs.
#include <cstdio>
#include <random>
#include <string>

#include "tests/worked_dialogues.h"

namespace {

class Draw {
public:
    explicit Draw(std::uint32_t seed) : g_(seed) {}
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(g_() % n); }
    bool chance(std::uint32_t percent) { return below(100) < percent; }

    // A decimal with `digits` significant digits and `point` of them
    // before the point (may be negative: leading zeros after it).
    std::string decimal(int digits, int point) {
        std::string d;
        for (int i = 0; i < digits; ++i) d += static_cast<char>('0' + (i == 0 ? 1 + below(9) : below(10)));
        if (point <= 0) return "." + std::string(static_cast<std::size_t>(-point), '0') + d;
        if (point >= digits) return d + std::string(static_cast<std::size_t>(point - digits), '0');
        return d.substr(0, static_cast<std::size_t>(point)) + "." + d.substr(static_cast<std::size_t>(point));
    }
    // A value of magnitude about 10^(lowest..highest), mostly of a few
    // digits, sometimes of 16 to 19 (the entry conversion's hard cases) or
    // with an exponent.
    std::string number(int lowest, int highest) {
        const int point = lowest + static_cast<int>(below(static_cast<std::uint32_t>(highest - lowest + 1)));
        const std::uint32_t kind = below(20);
        if (kind == 0) return decimal(16 + static_cast<int>(below(4)), point);
        if (kind == 1) return decimal(1 + static_cast<int>(below(4)), 1) + "E" + std::to_string(point - 1);
        return decimal(1 + static_cast<int>(below(6)), point);
    }
    // Now and then an entry that is not a value in range.
    std::string odd() {
        switch (below(6)) {
            case 0: return "0";
            case 1: return "-" + number(0, 2);
            case 2: return "abc";
            case 3: return "&H1F";
            case 4: return number(30, 40);
            default: return "1,500";
        }
    }
    std::string entry(int lowest, int highest) { return (chance(4) ? odd() : number(lowest, highest)) + "\r"; }
    // A list ended by an empty entry: `most` values at most, maybe none.
    std::string list(int most, int lowest, int highest) {
        std::string keys;
        const int n = static_cast<int>(below(static_cast<std::uint32_t>(most + 1)));
        for (int i = 0; i < n; ++i) keys += entry(lowest, highest);
        return keys + "\r";
    }

private:
    std::mt19937 g_;
};

std::string fluid(Draw& d) {
    if (d.chance(70)) return "y\r" + d.entry(1, 3);  // water at a temperature
    return "n\r" + d.entry(-1, 2) + d.entry(1, 2);   // viscosity, density
}

std::string pipeType(Draw& d) {
    switch (d.below(3)) {
        case 0: return "s\r";
        case 1: return "t\r";
        default: return "o\r" + d.entry(-6, -2);  // roughness in feet
    }
}

std::string firstSection(Draw& d) {
    return d.entry(0, 2) + d.list(3, 1, 4) + d.list(2, 1, 3) + d.list(2, 0, 1) + d.entry(0, 4) + d.entry(0, 2) +
           d.entry(0, 2) + pipeType(d) + fluid(d);
}

std::string laterSection(Draw& d) {
    std::string keys = d.entry(0, 2) + d.list(3, 1, 4) + d.list(2, 1, 3) + d.list(2, 0, 1);
    keys += d.chance(70) ? "y\r" : "n\r" + d.entry(0, 4);  // the same flow, or a new one
    keys += d.entry(0, 2) + d.entry(0, 2);
    keys += d.chance(60) ? "y\r" : "n\r" + pipeType(d);
    keys += d.chance(60) ? "y\r" : "n\r" + fluid(d);
    return keys;
}

std::string generated(std::uint32_t seed) {
    Draw d(seed);
    std::string keys = " " + firstSection(d);
    const int sections = static_cast<int>(d.below(3));
    for (int i = 0; i < sections; ++i) keys += "y\r" + laterSection(d);
    keys += "n\r";
    keys += d.entry(-1, 0) + d.entry(-1, 0);  // pump and motor efficiency
    const int flows = static_cast<int>(d.below(3));
    for (int i = 0; i < flows; ++i) keys += "y\r" + d.entry(0, 4);
    if (d.chance(30)) keys += "n\r" + firstSection(d);  // a new run
    if (d.chance(50)) keys += "\x1b[21~";               // F10; otherwise the input ends
    return keys;
}

bool write(const std::string& dir, const std::string& name, const std::string& keys) {
    const std::string path = dir + "/" + name + ".keys";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(keys.data(), 1, keys.size(), f) == keys.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pipehead_dialogue_scripts DIR COUNT\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int count = std::stoi(argv[2]);
    const std::string first(kWorkedFirstSection), second(kWorkedSecondSection), pumping(kWorkedPumping),
        newFlow(kWorkedNewFlow);
    bool ok = write(dir, "worked-first-section", " " + first) &&
              write(dir, "worked-two-sections", " " + first + "y\r" + second + pumping + newFlow) &&
              write(dir, "worked-no-pump-restart", " " + first + "y\r" + second + "n\r\ry\r150\rn\r1\r") &&
              write(dir, "worked-error-report", " 0\r100\r\r\r\r100\r\r\rs\r") &&
              write(dir, "worked-typed-codes", " \x01\t\xc3\xa9\x1b[3~\x1a\r");
    for (int i = 0; ok && i < count; ++i) ok = write(dir, "generated-" + std::to_string(i), generated(1000u + i));
    if (!ok) std::perror(dir.c_str());
    return ok ? 0 : 1;
}
