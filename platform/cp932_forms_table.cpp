#include <cstdint>

#include "platform/cp932_forms.h"
#include "platform/cp932_table.h"

namespace {

// The code of every character below U+FFFF, kCp932None for none.
std::uint16_t g_codes[0x10000];
bool g_codesBuilt = false;

// The lowest code that decodes to each character, then the converter's
// other choices over it.
void BuildCodes() {
    for (std::uint16_t& code : g_codes) code = kCp932None;
    ForEachCp932Code(kCp932SingleBytes, kCp932DoubleBytes, [](std::uint16_t c, std::uint16_t code) {
        if (g_codes[c] == kCp932None) g_codes[c] = code;
    });
    for (std::size_t i = 0; i < kCp932EncodeExceptionCount; ++i) {
        g_codes[kCp932EncodeExceptions[i].character] = kCp932EncodeExceptions[i].code;
    }
    g_codesBuilt = true;
}

}  // namespace

std::uint16_t Cp932CodeOf(std::uint32_t character) {
    if (character >= 0xFFFF) return kCp932None;
    if (!g_codesBuilt) BuildCodes();
    return g_codes[character];
}

bool GetCp932Pairs(const std::uint32_t* chars, std::size_t count, std::uint8_t* pairs) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t code = Cp932CodeOf(chars[i]);
        const bool twoBytes = code != kCp932None && code > 0xFF;
        pairs[2 * i] = twoBytes ? static_cast<std::uint8_t>(code >> 8) : 0;
        pairs[2 * i + 1] = twoBytes ? static_cast<std::uint8_t>(code & 0xFF) : 0;
    }
    return true;
}
