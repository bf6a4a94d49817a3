#include "score/xml_text.h"

#include <cstring>

#include "platform/utf8.h"

namespace {

std::uint32_t PutBytes(std::uint8_t* dst, const char* bytes, std::size_t size) {
    if (dst != nullptr) std::memcpy(dst, bytes, size);
    return static_cast<std::uint32_t>(size);
}

// The text that stands for byte in character data, or null when it stands
// for itself.
const char* EscapeOf(unsigned char byte) {
    switch (byte) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    // As references, so that a reader's line-end and attribute normalisation
    // leaves them as they are.
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return byte < 0x20 ? kReplacementUtf8 : nullptr;
    }
}

}  // namespace

std::uint32_t PutXmlLiteral(std::uint8_t* dst, const char* literal) {
    return PutBytes(dst, literal, std::strlen(literal));
}

std::uint32_t PutXmlNumber(std::uint8_t* dst, std::int32_t value) {
    char digits[12];
    std::size_t n = sizeof digits;
    // In unsigned arithmetic so that the most negative value has a magnitude.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                        : static_cast<std::uint32_t>(value);
    do {
        digits[--n] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[--n] = '-';
    return PutBytes(dst, digits + n, sizeof digits - n);
}

std::uint32_t PutXmlEscaped(std::uint8_t* dst, const char* text, std::size_t size) {
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char* escape = EscapeOf(static_cast<unsigned char>(text[i]));
        std::uint8_t* at = dst != nullptr ? dst + total : nullptr;
        total += escape != nullptr ? PutXmlLiteral(at, escape) : PutBytes(at, text + i, 1);
    }
    return total;
}
