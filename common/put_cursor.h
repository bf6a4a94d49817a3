// The cursor of an encoder that may only measure: every encoder of the
// program writes at dst and returns the bytes written, and with dst null
// writes nothing and returns the count all the same.
#ifndef RANDOMSONG_COMMON_PUT_CURSOR_H
#define RANDOMSONG_COMMON_PUT_CURSOR_H

#include <cstdint>

// The cursor offset bytes past dst; null while measuring.
inline std::uint8_t* At(std::uint8_t* dst, std::uint32_t offset) {
    return dst != nullptr ? dst + offset : nullptr;
}

#endif  // RANDOMSONG_COMMON_PUT_CURSOR_H
