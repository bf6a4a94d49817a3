// What a usable "source.txt" may be: the bounds that the extraction, the
// work buffer and songgen's messages share, and the line end of the
// system's texts.
#ifndef RANDOMSONG_COMMON_SOURCE_LIMITS_H
#define RANDOMSONG_COMMON_SOURCE_LIMITS_H

#include <cstdint>

constexpr std::uint32_t kSourceMinSize = 10;     // bytes; a smaller source is refused
constexpr std::uint32_t kSourceMaxSize = 10000;  // bytes; a larger source is refused
constexpr unsigned kMaxDrawnLines = 999;         // lines after the 999th CR are never drawn

constexpr std::uint8_t kCR = 0x0D;  // a line of the source and of tmp.txt ends with CR LF
constexpr std::uint8_t kLF = 0x0A;

#endif  // RANDOMSONG_COMMON_SOURCE_LIMITS_H
