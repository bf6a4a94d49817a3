// The system's own CP932 table, one character at a time.
#ifndef RANDOMSONG_PLATFORM_CP932_FORMS_H
#define RANDOMSONG_PLATFORM_CP932_FORMS_H

#include <cstddef>
#include <cstdint>

// Writes the two-byte CP932 form of each of count Unicode characters to
// pairs, two bytes per character (2 * count bytes), as the system converts
// without best fit. A character with no CP932 form, with a single-byte one,
// or above U+FFFF gets 00 00, which is no CP932 character. False, with pairs
// as they were, when the system has no CP932 converter (iconv without its
// CP932 module, say).
bool GetCp932Pairs(const std::uint32_t* chars, std::size_t count, std::uint8_t* pairs);

#endif  // RANDOMSONG_PLATFORM_CP932_FORMS_H
