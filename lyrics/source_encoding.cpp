#include "lyrics/source_encoding.h"

namespace {

bool IsContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// Lead byte => sequence length and the smallest code point it may carry, so
// that an overlong form is refused: C2..DF => 2, E0..EF => 3, F0..F4 => 4.
std::uint32_t Utf8Length(std::uint8_t lead, std::uint32_t* smallest) {
    if (lead < 0x80) return *smallest = 0, 1;
    if (lead >= 0xC2 && lead <= 0xDF) return *smallest = 0x80, 2;
    if (lead >= 0xE0 && lead <= 0xEF) return *smallest = 0x800, 3;
    if (lead >= 0xF0 && lead <= 0xF4) return *smallest = 0x10000, 4;
    return 0;
}

std::uint32_t DecodeUtf8(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t at,
                         std::uint32_t* character) {
    std::uint32_t smallest = 0;
    const std::uint32_t length = Utf8Length(bytes[at], &smallest);
    if (length == 0 || length > size - at) return 0;
    // The lead keeps 7, 5, 4 or 3 bits of the value; each continuation 6.
    std::uint32_t c = bytes[at] & (length == 1 ? 0x7F : 0x7F >> length);
    for (std::uint32_t i = 1; i < length; ++i) {
        if (!IsContinuation(bytes[at + i])) return 0;
        c = c << 6 | (bytes[at + i] & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *character = c;
    return length;
}

std::uint32_t Utf16Unit(const std::uint8_t* p, bool bigEndian) {
    return bigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
}

std::uint32_t DecodeUtf16(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t at,
                          bool bigEndian, std::uint32_t* character) {
    if (size - at < 2) return 0;
    const std::uint32_t unit = Utf16Unit(bytes + at, bigEndian);
    if (unit < 0xD800 || unit > 0xDFFF) {
        *character = unit;
        return 2;
    }
    if (unit > 0xDBFF || size - at < 4) return 0;  // a low half first, or cut off
    const std::uint32_t low = Utf16Unit(bytes + at + 2, bigEndian);
    if (low < 0xDC00 || low > 0xDFFF) return 0;
    *character = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    return 4;
}

bool StartsWith(const std::uint8_t* bytes, std::uint32_t size, const char* mark,
                std::uint32_t markSize) {
    if (size < markSize) return false;
    for (std::uint32_t i = 0; i < markSize; ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(mark[i])) return false;
    }
    return true;
}

// Valid UTF-8 with some byte of 0x80 or above. A CP932 kana has a lead byte
// of 0x82 or 0x83, which no UTF-8 character starts with.
bool IsUtf8Text(const std::uint8_t* bytes, std::uint32_t size) {
    bool high = false;
    std::uint32_t character = 0;
    for (std::uint32_t at = 0; at < size;) {
        const std::uint32_t length = DecodeUtf8(bytes, size, at, &character);
        if (length == 0) return false;
        high = high || length > 1;
        at += length;
    }
    return high;
}

}  // namespace

SourceEncoding DetectSourceEncoding(const std::uint8_t* bytes, std::uint32_t size,
                                    std::uint32_t* markSize) {
    *markSize = 0;
    if (StartsWith(bytes, size, "\xEF\xBB\xBF", 3)) return *markSize = 3, kEncodingUtf8;
    if (StartsWith(bytes, size, "\xFF\xFE", 2)) return *markSize = 2, kEncodingUtf16Le;
    if (StartsWith(bytes, size, "\xFE\xFF", 2)) return *markSize = 2, kEncodingUtf16Be;
    return IsUtf8Text(bytes, size) ? kEncodingUtf8 : kEncodingCp932;
}

std::uint32_t DecodeCharacter(SourceEncoding encoding, const std::uint8_t* bytes,
                              std::uint32_t size, std::uint32_t at, std::uint32_t* character) {
    if (at >= size) return 0;
    switch (encoding) {
    case kEncodingUtf8:
        return DecodeUtf8(bytes, size, at, character);
    case kEncodingUtf16Le:
    case kEncodingUtf16Be:
        return DecodeUtf16(bytes, size, at, encoding == kEncodingUtf16Be, character);
    case kEncodingCp932:
        break;
    }
    return 0;
}
