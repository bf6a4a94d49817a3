// GetCp932Pairs over the CP932 table, for a C library without CP932: the
// same forms the converter the table was made from gives.
#include <cstdint>

#include "platform/cp932_codes.h"
#include "platform/cp932_forms.h"

bool GetCp932Pairs(const std::uint32_t* chars, std::size_t count, std::uint8_t* pairs) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t code = Cp932CodeOf(chars[i]);
        const bool twoBytes = code != kCp932None && code > 0xFF;
        pairs[2 * i] = twoBytes ? static_cast<std::uint8_t>(code >> 8) : 0;
        pairs[2 * i + 1] = twoBytes ? static_cast<std::uint8_t>(code & 0xFF) : 0;
    }
    return true;
}
