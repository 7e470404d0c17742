// No two steps of the dialogue share a position: the error report names the
// step by it. Every position is named in calc/step_positions.h (a step
// cannot be given a bare number), blocks numbered by a function included.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "calc/step_positions.h"

namespace {

// Each position with the names of the blocks that take it.
std::map<int, std::string> takers(const StepPositions* blocks, std::size_t count, std::string& twice) {
    std::map<int, std::string> taken;
    for (std::size_t b = 0; b < count; ++b)
        for (int i = 0; i < blocks[b].count; ++i) {
            const int position = blocks[b].at(i);
            const std::string block = "block " + std::to_string(b) + " (from " + std::to_string(blocks[b].first) + ")";
            if (taken.count(position))
                twice += " " + std::to_string(position) + ": " + taken[position] + " and " + block;
            taken[position] = block;
        }
    return taken;
}

TEST(StepPositions, NoPositionIsTakenTwice) {
    std::string twice;
    const auto taken = takers(steps::kAll, std::size(steps::kAll), twice);
    EXPECT_EQ(twice, "") << "positions taken twice";
    EXPECT_GE(taken.size(), std::size(steps::kAll));
}

// The check itself: a list with a block reaching into the next finds it.
TEST(StepPositions, AnOverlapIsFound) {
    const StepPositions overlapping[] = {{205, 5}, {209, 1}, {300, 1}};
    std::string twice;
    takers(overlapping, std::size(overlapping), twice);
    EXPECT_NE(twice.find("209"), std::string::npos) << twice;
}

}  // namespace
