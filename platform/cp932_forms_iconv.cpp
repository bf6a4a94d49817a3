#include <iconv.h>

#include "platform/cp932_forms.h"

namespace {

// The CP932 form of c through cd into out (room for 4 bytes); its length in
// bytes, or 0 when it has none.
std::size_t EncodeOne(iconv_t cd, std::uint32_t c, char* out) {
    char in[4];
    // UTF-32LE, written byte by byte whatever the host's order.
    for (int i = 0; i < 4; ++i) in[i] = static_cast<char>(c >> (8 * i) & 0xFF);
    char* src = in;
    std::size_t srcLeft = sizeof in;
    char* dst = out;
    std::size_t dstLeft = 4;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return 0;
    return 4 - dstLeft;
}

}  // namespace

bool GetCp932Pairs(const std::uint32_t* chars, std::size_t count, std::uint8_t* pairs) {
    iconv_t cd = iconv_open("CP932", "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        char form[4];
        const bool ok = chars[i] <= 0xFFFF && EncodeOne(cd, chars[i], form) == 2;
        pairs[2 * i] = ok ? static_cast<std::uint8_t>(form[0]) : 0;
        pairs[2 * i + 1] = ok ? static_cast<std::uint8_t>(form[1]) : 0;
    }
    iconv_close(cd);
    return true;
}
