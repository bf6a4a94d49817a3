// The UTF-8 form of a code point, as every text this program prints takes it.
#ifndef RANDOMSONG_PLATFORM_UTF8_H
#define RANDOMSONG_PLATFORM_UTF8_H

#include <cstddef>
#include <cstdint>

constexpr std::size_t kUtf8MaxBytes = 4;

// U+FFFD, what stands for text that does not decode, and its UTF-8 bytes.
constexpr std::uint32_t kReplacementCharacter = 0xFFFD;
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

// Writes the UTF-8 form of codePoint, at most U+10FFFF, at dst, which has
// room for it (kUtf8MaxBytes at the most). Returns the bytes written: 1 below U+0080, 2 below
// U+0800, 3 below U+10000, else 4.
std::size_t PutUtf8(char* dst, std::uint32_t codePoint);

#endif  // RANDOMSONG_PLATFORM_UTF8_H
