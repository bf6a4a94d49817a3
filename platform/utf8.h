// The UTF-8 form of a code point, as every text this program prints takes
// it, and the code point of a UTF-8 character, as every text it reads in
// UTF-8 gives it.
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

// Decodes the UTF-8 character at p, reading nothing past its left bytes,
// into *codePoint. Returns its length in bytes, 1 to 4, or 0 when the bytes
// there are not a whole valid character: a stray continuation byte, an
// overlong form, a surrogate, a code point above U+10FFFF, or a character
// cut off by the end.
std::size_t GetUtf8(const std::uint8_t* p, std::size_t left, std::uint32_t* codePoint);

#endif  // RANDOMSONG_PLATFORM_UTF8_H
