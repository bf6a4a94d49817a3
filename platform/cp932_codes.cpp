#include "platform/cp932_codes.h"

#include <cstddef>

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
