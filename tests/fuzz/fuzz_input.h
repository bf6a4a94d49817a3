// The layout of a fuzz input, shared by the targets and their seed corpus:
// four bytes of seed (the tick count, little-endian), one byte of key, and
// the rest is the source text.
#ifndef RANDOMSONG_TESTS_FUZZ_FUZZ_INPUT_H
#define RANDOMSONG_TESTS_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>

#include "music/key_scale.h"

struct FuzzInput {
    std::uint32_t seed;
    unsigned key;               // below kKeyCount
    const std::uint8_t* source;
    std::size_t sourceSize;
};

// False when data is too short to hold the seed and the key.
inline bool SplitFuzzInput(const std::uint8_t* data, std::size_t size, FuzzInput* input) {
    if (size < 5) return false;
    input->seed = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                  static_cast<std::uint32_t>(data[2]) << 16 |
                  static_cast<std::uint32_t>(data[3]) << 24;
    input->key = data[4] % kKeyCount;
    input->source = data + 5;
    input->sourceSize = size - 5;
    return true;
}

// Stops the run as a crash, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) __builtin_trap(); \
    } while (0)

#endif  // RANDOMSONG_TESTS_FUZZ_FUZZ_INPUT_H
