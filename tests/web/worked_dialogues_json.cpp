// Prints the worked dialogues (tests/worked_dialogues.h, the one source of
// keys) as JSON for the web stage's tests: each piece by its name, as the
// bytes a terminal sends for it, and the long dialogue of the benchmarks.
//
//   {"first": [50, 46, ...], "second": [...], ..., "long": [...]}
#include <cstdio>
#include <string_view>

#include "tests/worked_dialogues.h"

namespace {

void printBytes(const char* name, std::string_view bytes, bool last = false) {
    std::printf("  \"%s\": [", name);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::printf("%s%d", i ? "," : "", static_cast<unsigned char>(bytes[i]));
    std::printf("]%s\n", last ? "" : ",");
}

}  // namespace

int main() {
    std::printf("{\n");
    printBytes("firstSection", kWorkedFirstSection);
    printBytes("firstPipe", kWorkedFirstPipe);
    printBytes("secondSection", kWorkedSecondSection);
    printBytes("pumping", kWorkedPumping);
    printBytes("newFlow", kWorkedNewFlow);
    printBytes("long", longWorkedDialogue(), true);
    std::printf("}\n");
}
