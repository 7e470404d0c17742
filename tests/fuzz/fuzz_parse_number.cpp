// Entry lines of up to 255 bytes (the entry line's capacity) through the
// conversions: numbers and text items read from the start and then from
// wherever the previous item stopped, and every number stored as a single.
//
// Checked beyond "no crash, no undefined behaviour":
// - the read position only moves forward and never passes the line;
// - a number is finite, and its value depends only on the characters read
//   (the same part of the line alone gives the same value and position);
// - the single store is finite, or infinite exactly when it recorded the
//   overflow fault, and keeps the sign;
// - a text item is a piece of the line starting at or after the read
//   position; unquoted it holds no comma and stops at one (or the end),
//   quoted it holds no quote.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console_state.h"
#include "console/float_fault.h"
#include "console/number_parse.h"

namespace {

constexpr std::size_t kLineCapacity = 255;

[[noreturn]] void fail(const char* what, std::string_view line, std::size_t start) {
    std::fprintf(stderr, "fuzz_parse_number: %s (from position %zu of a line of %zu bytes)\n", what, start,
                 line.size());
    std::abort();
}

void check(bool ok, const char* what, std::string_view line, std::size_t start) {
    if (!ok) fail(what, line, start);
}

bool sameValue(numeric::Ext a, numeric::Ext b) { return a == b && signbit(a) == signbit(b); }

// One number read at `start`; returns where it stopped.
std::size_t checkNumber(std::string_view line, std::size_t start) {
    std::size_t pos = start;
    const numeric::Ext value = parseNumber(line, pos);
    check(pos >= start && pos <= line.size(), "number: read position out of the line", line, start);
    check(isfinite(value), "number: not finite", line, start);

    // Only what was read counts: the line cut just after it reads the same.
    std::size_t prefixPos = start;
    const numeric::Ext prefixValue = parseNumber(line.substr(0, pos), prefixPos);
    check(prefixPos == pos, "number: the read part alone stops elsewhere", line, start);
    check(sameValue(prefixValue, value), "number: the read part alone has another value", line, start);

    clearFloatFault();
    const float stored = roundEntryToSingle(value);
    const bool overflow = pendingFloatFault() == kFaultOverflow;
    check(pendingFloatFault() == kNoFault || overflow, "store: a fault other than overflow", line, start);
    check(std::isinf(stored) == overflow, "store: infinite without the overflow fault, or the reverse", line, start);
    check(!std::isnan(stored), "store: NaN", line, start);
    check(std::signbit(stored) == signbit(value), "store: sign changed", line, start);
    clearFloatFault();
    return pos;
}

// One text item read at `start`; returns where it stopped.
std::size_t checkText(std::string_view line, std::size_t start) {
    std::size_t pos = start;
    const std::string item = parseTextItem(line, pos);
    check(pos >= start && pos <= line.size(), "text: read position out of the line", line, start);
    check(item.size() <= pos - start, "text: longer than what was read", line, start);
    const std::size_t at = line.find(item, start);
    check(at != std::string_view::npos && at + item.size() <= pos, "text: not a piece of what was read", line, start);

    std::size_t first = start;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t' || line[first] == '\n')) ++first;
    if (first < line.size() && line[first] == '"') {
        check(item.find('"') == std::string::npos, "text: quoted item holds a quote", line, start);
        check(pos == line.size() || line[pos - 1] == '"', "text: quoted item stops elsewhere than a quote", line,
              start);
    } else {
        check(item.find(',') == std::string::npos, "text: item holds a comma", line, start);
        check(pos == line.size() || line[pos] == ',', "text: item stops elsewhere than a comma", line, start);
    }
    return pos;
}

// Reads items one after the other as a multi-item entry would: from the
// start, then from where the last one stopped (one further when it read
// nothing, so every position is tried).
template <typename Reader>
void readAll(std::string_view line, Reader read) {
    std::size_t pos = 0;
    for (;;) {
        const std::size_t next = read(line, pos);
        if (next >= line.size()) break;
        pos = next > pos ? next : pos + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kLineCapacity) return -1;  // no entry line is longer
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    Console console;  // the store records its fault in the current console
    CurrentConsole current(console);
    readAll(line, checkNumber);
    readAll(line, checkText);
    return 0;
}
