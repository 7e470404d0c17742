#include "console/supplied_keys.h"

#include <cstdint>

#include "console/console_state.h"

namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kNoScan = 0;  // not the Left arrow, which would erase

}  // namespace

void supplyKeystrokes(std::string_view codes) {
    auto& supplied = console().supplied;
    for (const char c : codes) {
        const auto code = static_cast<std::uint8_t>(c);
        supplied.push_back(Keystroke{code, code == kEnter ? scan::kEnter : kNoScan});
    }
}

bool keystrokeSupplied() { return !console().supplied.empty(); }

bool takeSuppliedKeystroke(Keystroke& key) {
    auto& supplied = console().supplied;
    if (supplied.empty()) return false;
    key = supplied.front();
    supplied.pop_front();
    return true;
}

void discardSuppliedKeystrokes() { console().supplied.clear(); }
