// The text codec over the CP932 table, for a C library without CP932. It
// gives what text_codec_iconv.cpp gives over the table's own source.
#include <cstdint>

#include "platform/cp932_codes.h"
#include "platform/cp932_table.h"
#include "platform/text_codec.h"
#include "platform/utf8.h"

namespace {

// The code point of the character at p, left bytes remaining, and its
// length; a byte that starts no character is U+FFFD of length 1.
std::size_t DecodeCp932(const std::uint8_t* p, std::size_t left, std::uint32_t* c) {
    *c = kCp932SingleBytes[p[0]];
    if (*c != kCp932None) return 1;
    const int lead = Cp932LeadIndex(p[0]);
    const bool trailInLayout = left >= 2 && p[1] >= kCp932FirstTrail && p[1] <= kCp932LastTrail;
    *c = lead >= 0 && trailInLayout ? kCp932DoubleBytes[lead][p[1] - kCp932FirstTrail] : kCp932None;
    if (*c != kCp932None) return 2;
    *c = kReplacementCharacter;
    return 1;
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
        const std::size_t length = GetUtf8(p + i, text.size() - i, &c);
        const std::uint16_t code = length != 0 ? Cp932CodeOf(c) : kCp932None;
        if (code == kCp932None) return {};
        if (code > 0xFF) out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        i += length;
    }
    return out;
}
