/*
 * Checks that two SeededRandomSource objects given the same seed draw the same indices, each below
 * the bound. It also checks that SystemRandomSource reaches all 26 indices within 5200 draws.
 */
#include <array>

#include <gtest/gtest.h>

#include "platform/RandomSource.h"

using orvane::platform::SeededRandomSource;
using orvane::platform::SystemRandomSource;

TEST(RandomSource, SeededSourcesRepeatAndStayInRange) {
    SeededRandomSource first(7);
    SeededRandomSource second(7);
    for (int i = 0; i < 100; ++i) {
        const auto index = first.uniformIndex(26);
        EXPECT_LT(index, 26u);
        EXPECT_EQ(index, second.uniformIndex(26));
    }
}

TEST(RandomSource, SystemSourceReachesEveryIndex) {
    SystemRandomSource source;
    std::array<int, 26> seen{};
    for (int i = 0; i < 26 * 200; ++i) {
        ++seen[source.uniformIndex(26)];
    }
    for (int count : seen) {
        EXPECT_GT(count, 0);
    }
}
