// The CP932 table read the other way, from a character to its code, for a
// C library without CP932.
#ifndef RANDOMSONG_PLATFORM_CP932_CODES_H
#define RANDOMSONG_PLATFORM_CP932_CODES_H

#include <cstdint>

#include "platform/cp932_table.h"

// The code that the converter the table was made from gives character: a
// single byte below 0x100, or a lead and a trail byte; kCp932None for a
// character without a form and for any from U+FFFF up. The reverse table
// is built on the first call.
std::uint16_t Cp932CodeOf(std::uint32_t character);

#endif  // RANDOMSONG_PLATFORM_CP932_CODES_H
