// The pieces every text encoder of the score folder writes. Like every
// encoder of the program they write at dst and return the number of bytes
// written; with dst null they write nothing and return the count all the
// same, so that a document can be measured before it is written.
#ifndef RANDOMSONG_SCORE_TEXT_PUT_H
#define RANDOMSONG_SCORE_TEXT_PUT_H

#include <cstddef>
#include <cstdint>

#include "common/put_cursor.h"

// size bytes as they are.
std::uint32_t PutBytes(std::uint8_t* dst, const char* bytes, std::size_t size);

// The bytes of a NUL-terminated literal (text written by the program).
std::uint32_t PutLiteral(std::uint8_t* dst, const char* literal);

// A number in decimal, with a minus sign when negative.
std::uint32_t PutDecimal(std::uint8_t* dst, std::int32_t value);

// size CP932 bytes with every control character (below 0x20, and 0x7F) as a
// space, so that the text stays one line of plain text. No trail byte of a
// CP932 character lies in that range, so no character is split. Returns size.
std::uint32_t PutPlainCp932(std::uint8_t* dst, const char* text, std::size_t size);

#endif  // RANDOMSONG_SCORE_TEXT_PUT_H
