#include <iconv.h>

#include <cerrno>

#include "platform/cp932_kana.h"
#include "platform/text_codec.h"
#include "platform/utf8.h"

namespace {

// Converts with iconv; with replace, an undecodable byte becomes U+FFFD,
// else it fails the whole conversion.
bool Convert(const char* to, const char* from, const char* bytes, std::size_t size, bool replace,
             std::string* out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = size;
    bool ok = true;
    while (inLeft > 0 && ok) {
        char chunk[256];
        char* dst = chunk;
        std::size_t dstLeft = sizeof chunk;
        const std::size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out->append(chunk, sizeof chunk - dstLeft);
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        if (!replace) {
            ok = false;
        } else {
            out->append(kReplacementUtf8);
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

std::string Cp932ToUtf8(const char* bytes, std::size_t size) {
    std::string out;
    // Kana text needs no conversion module: loading iconv's costs more than
    // the whole song.
    if (Cp932KanaToUtf8(bytes, size, &out)) return out;
    Convert("UTF-8", "CP932", bytes, size, true, &out);
    return out;
}

std::string Utf8ToCp932(const std::string& text) {
    std::string out;
    if (!Convert("CP932", "UTF-8", text.data(), text.size(), false, &out)) return {};
    return out;
}
