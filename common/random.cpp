#include "common/random.h"

#include "common/globals.h"

void SeedRandom(std::uint32_t seed) {
    g_randomState = seed;
}

std::uint32_t DrawRandom() {
    // Unsigned arithmetic wraps modulo 2^32, as the generator requires.
    g_randomState = g_randomState * 214013u + 2531011u;
    return (g_randomState >> 16) & 0x7FFFu;
}
