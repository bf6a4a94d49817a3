/*
 * Writes the small pieces that encoders add up to a document; each returns its length whether or
 * not dst is null.
 */
#include "score/text_put.h"

#include <cstring>

std::uint32_t PutBytes(std::uint8_t* dst, const char* bytes, std::size_t size) {
    if (dst != nullptr) std::memcpy(dst, bytes, size);
    return static_cast<std::uint32_t>(size);
}

std::uint32_t PutLiteral(std::uint8_t* dst, const char* literal) {
    return PutBytes(dst, literal, std::strlen(literal));
}

std::uint32_t PutDecimal(std::uint8_t* dst, std::int32_t value) {
    // Filled from the end, since digits come out lowest first; the longest value, -2147483648,
    // takes 11 of the 12 bytes.
    char digits[12];
    std::size_t n = sizeof digits;
    // In unsigned arithmetic so that the most negative value has a magnitude.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                        : static_cast<std::uint32_t>(value);
    // Runs at least once, so 0 gives one digit.
    do {
        digits[--n] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[--n] = '-';
    return PutBytes(dst, digits + n, sizeof digits - n);
}

std::uint32_t PutPlainCp932(std::uint8_t* dst, const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size && dst != nullptr; ++i) {
        // Unsigned, because bytes from 0x80 up can be negative as char and would then pass for
        // control characters.
        const auto byte = static_cast<std::uint8_t>(text[i]);
        dst[i] = byte < 0x20 || byte == 0x7F ? ' ' : byte;
    }
    return static_cast<std::uint32_t>(size);
}
