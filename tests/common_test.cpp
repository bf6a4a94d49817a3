#include <gtest/gtest.h>

#include "common/globals.h"
#include "common/random.h"

TEST(RandomTest, FirstDrawsAfterSeed1000) {
    SeedRandom(1000);
    EXPECT_EQ(DrawRandom(), 3304u);
    EXPECT_EQ(DrawRandom(), 8221u);
    EXPECT_EQ(DrawRandom(), 26849u);
    EXPECT_EQ(DrawRandom(), 14038u);
}

TEST(RandomTest, StateWrapsModulo2To32AndDrawsStayIn15Bits) {
    SeedRandom(0xFFFFFFFFu);
    const std::uint32_t draw = DrawRandom();
    EXPECT_EQ(g_randomState, 0xFFFFFFFFu * 214013u + 2531011u);
    EXPECT_EQ(draw, (g_randomState >> 16) & 0x7FFFu);
    for (int i = 0; i < 1000; ++i) EXPECT_LE(DrawRandom(), 32767u);
}
