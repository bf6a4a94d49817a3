/*
 * Tells what encoding a text is in and decodes it one character at a time. Detection looks for a
 * byte order mark, then tries the whole text as UTF-8, and falls back to CP932. A caller starts
 * decoding after the mark and advances by each returned length, stopping at 0. No state is kept
 * between calls.
 */
#include "lyrics/source_encoding.h"

#include "platform/utf8.h"

namespace {

std::uint32_t Utf16Unit(const std::uint8_t* p, bool bigEndian) {
    return bigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
}

std::uint32_t DecodeUtf16(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t at,
                          bool bigEndian, std::uint32_t* character) {
    // The subtraction is unsigned, so at must not exceed size; DecodeCharacter checks that first.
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
        // Plain char may be signed, which would make a mark byte such as EF negative and never
        // equal without the cast.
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
        const auto length = static_cast<std::uint32_t>(GetUtf8(bytes + at, size - at, &character));
        // Without this return a length of 0 would also keep the loop from advancing.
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
    // Empty or pure ASCII text has no high byte, so it counts as CP932.
    return IsUtf8Text(bytes, size) ? kEncodingUtf8 : kEncodingCp932;
}

std::uint32_t DecodeCharacter(SourceEncoding encoding, const std::uint8_t* bytes,
                              std::uint32_t size, std::uint32_t at, std::uint32_t* character) {
    if (at >= size) return 0;
    switch (encoding) {
    case kEncodingUtf8:
        return static_cast<std::uint32_t>(GetUtf8(bytes + at, size - at, character));
    case kEncodingUtf16Le:
    case kEncodingUtf16Be:
        return DecodeUtf16(bytes, size, at, encoding == kEncodingUtf16Be, character);
    case kEncodingCp932:
        break;
    }
    return 0;
}
