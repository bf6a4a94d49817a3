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
