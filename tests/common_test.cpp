/*
 * Pins the random generator's sequence for a known seed, its 32-bit wraparound and the range of
 * its draws.
 */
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
    // (2^32 - 1) * 214013 + 2531011 = 2316998 modulo 2^32, and 2316998 >> 16 = 35.
    SeedRandom(0xFFFFFFFFu);
    EXPECT_EQ(DrawRandom(), 35u);
    // One draw advances the state exactly once, so the full product is still there.
    EXPECT_EQ(g_randomState, 2316998u);
    for (int i = 0; i < 1000; ++i) EXPECT_LE(DrawRandom(), 32767u);
}
