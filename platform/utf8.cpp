#include "platform/utf8.h"

std::size_t PutUtf8(char* dst, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        dst[0] = static_cast<char>(codePoint);
        return 1;
    }
    // The lead byte marks the length and keeps the high bits; each
    // continuation byte keeps 6.
    const std::size_t tail = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
    static const unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
    dst[0] = static_cast<char>(kLead[tail] | codePoint >> (6 * tail));
    for (std::size_t i = 1; i <= tail; ++i) {
        dst[i] = static_cast<char>(0x80 | (codePoint >> (6 * (tail - i)) & 0x3F));
    }
    return tail + 1;
}

namespace {

// Lead byte => sequence length and the smallest code point it may carry, so
// that an overlong form is refused: C2..DF => 2, E0..EF => 3, F0..F4 => 4.
std::size_t Utf8Length(std::uint8_t lead, std::uint32_t* smallest) {
    if (lead < 0x80) return *smallest = 0, 1;
    if (lead >= 0xC2 && lead <= 0xDF) return *smallest = 0x80, 2;
    if (lead >= 0xE0 && lead <= 0xEF) return *smallest = 0x800, 3;
    if (lead >= 0xF0 && lead <= 0xF4) return *smallest = 0x10000, 4;
    return 0;
}

}  // namespace

std::size_t GetUtf8(const std::uint8_t* p, std::size_t left, std::uint32_t* codePoint) {
    if (left == 0) return 0;
    std::uint32_t smallest = 0;
    const std::size_t length = Utf8Length(p[0], &smallest);
    if (length == 0 || length > left) return 0;
    // The lead keeps 7, 5, 4 or 3 bits of the value; each continuation 6.
    std::uint32_t c = p[0] & (length == 1 ? 0x7F : 0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = c << 6 | (p[i] & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *codePoint = c;
    return length;
}
