// Which encoding a "source.txt" is saved in, and its characters one by one.
#ifndef RANDOMSONG_LYRICS_SOURCE_ENCODING_H
#define RANDOMSONG_LYRICS_SOURCE_ENCODING_H

#include <cstdint>

#include "common/globals.h"

// The encoding of bytes[0..size): the one its byte order mark names (EF BB BF,
// FF FE, FE FF), else UTF-8 when all of it is valid UTF-8 and some byte is
// 0x80 or above, else CP932. *markSize gets the bytes of the mark, 0 if none.
SourceEncoding DetectSourceEncoding(const std::uint8_t* bytes, std::uint32_t size,
                                    std::uint32_t* markSize);

// Decodes the character of encoding (not CP932) that starts at bytes[at],
// reading nothing at or past bytes[size], into *character. Returns its length
// in bytes, or 0 when the bytes there are not a whole valid character:
// overlong UTF-8, surrogates, code points above U+10FFFF, a UTF-16 unit cut
// off by the end, a surrogate without its other half.
std::uint32_t DecodeCharacter(SourceEncoding encoding, const std::uint8_t* bytes,
                              std::uint32_t size, std::uint32_t at, std::uint32_t* character);

#endif  // RANDOMSONG_LYRICS_SOURCE_ENCODING_H
