// The song's random numbers: a 32-bit linear congruential generator whose
// state is g_randomState, so that a seed decides the whole song.
#ifndef RANDOMSONG_COMMON_RANDOM_H
#define RANDOMSONG_COMMON_RANDOM_H

#include <cstdint>

void SeedRandom(std::uint32_t seed);

// Steps the state and returns its bits 16 to 30: 0 to 32767.
std::uint32_t DrawRandom();

#endif  // RANDOMSONG_COMMON_RANDOM_H
