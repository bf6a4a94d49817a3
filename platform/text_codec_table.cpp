// The text codec over the CP932 table, for a C library without CP932. It
// gives what text_codec_iconv.cpp gives over the table's own source.
#include <cstdint>

#include "platform/cp932_table.h"
#include "platform/text_codec.h"
#include "platform/utf8.h"

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// The code point of the character at p, left bytes remaining, and its
// length; a byte that starts no character is U+FFFD of length 1.
std::size_t DecodeCp932(const std::uint8_t* p, std::size_t left, std::uint32_t* c) {
    *c = kCp932SingleBytes[p[0]];
    if (*c != kCp932None) return 1;
    const int lead = Cp932LeadIndex(p[0]);
    const bool trailInLayout = left >= 2 && p[1] >= kCp932FirstTrail && p[1] <= kCp932LastTrail;
    *c = lead >= 0 && trailInLayout ? kCp932DoubleBytes[lead][p[1] - kCp932FirstTrail] : kCp932None;
    if (*c != kCp932None) return 2;
    *c = kReplacement;
    return 1;
}

// The code point of the UTF-8 character at p, left bytes remaining, and its
// length; 0 when the bytes are not UTF-8 (overlong, a surrogate, cut off).
std::size_t DecodeUtf8(const std::uint8_t* p, std::size_t left, std::uint32_t* c) {
    const std::size_t length = p[0] < 0x80 ? 1 : p[0] < 0xC2 ? 0 : p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3
                               : p[0] < 0xF5 ? 4 : 0;
    if (length == 0 || length > left) return 0;
    static const std::uint32_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static const std::uint32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    *c = p[0] & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        *c = *c << 6 | (p[i] & 0x3F);
    }
    const bool surrogate = *c >= 0xD800 && *c <= 0xDFFF;
    return *c < kLowest[length] || *c > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string Cp932ToUtf8(const char* bytes, std::size_t size) {
    std::string out(3 * size, '\0');  // no character of one or two bytes takes more
    char* cursor = out.data();
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < size;) {
        std::uint32_t c = 0;
        i += DecodeCp932(p + i, size - i, &c);
        cursor += PutUtf8(cursor, c);
    }
    out.resize(static_cast<std::size_t>(cursor - out.data()));
    return out;
}

std::string Utf8ToCp932(const std::string& text) {
    std::string out;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = 0;
        const std::size_t length = DecodeUtf8(p + i, text.size() - i, &c);
        const std::uint16_t code = length != 0 ? Cp932CodeOf(c) : kCp932None;
        if (code == kCp932None) return {};
        if (code > 0xFF) out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        i += length;
    }
    return out;
}
