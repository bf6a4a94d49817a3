// CP932 conversions with the code page tables of Windows, which hold CP932
// whatever the system's own code page is.
#include "platform/text_codec.h"

#include "platform/utf8.h"
#include "platform/winapi.h"

namespace {

// The single bytes that Windows maps to U+0080 and to private code points,
// while other converters (iconv on Linux) hold them to be no CP932 at all;
// they are refused here too, so that both builds show the same text.
bool IsCompatibilityByte(BYTE byte) {
    return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}

// Appends the UTF-16 of one whole CP932 character of size bytes; false when
// the bytes are not one.
bool AppendCharacter(const char* bytes, int size, std::wstring* out) {
    if (size == 1 && IsCompatibilityByte(static_cast<BYTE>(bytes[0]))) return false;
    wchar_t wide[2];
    const int n = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes, size, wide, 2);
    if (n <= 0) return false;
    out->append(wide, static_cast<std::size_t>(n));
    return true;
}

// The text in codePage. lossy, when given, tells whether some character had
// no form there and became the default one; it must be null for UTF-8.
std::string WideToMultiByte(UINT codePage, const wchar_t* text, std::size_t size, DWORD flags,
                            BOOL* lossy) {
    if (size == 0) return {};
    const int length = static_cast<int>(size);
    const int n = WideCharToMultiByte(codePage, flags, text, length, nullptr, 0, nullptr, lossy);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, text, length, out.data(), n, nullptr, lossy);
    return out;
}

}  // namespace

std::wstring Cp932ToWide(const char* bytes, std::size_t size) {
    std::wstring out;
    out.reserve(size);
    // Character by character, so that a bad byte is replaced alone and the
    // text after it still decodes.
    for (std::size_t i = 0; i < size;) {
        const bool lead = IsDBCSLeadByteEx(kCp932, static_cast<BYTE>(bytes[i])) && i + 1 < size;
        const int width = lead ? 2 : 1;
        if (AppendCharacter(bytes + i, width, &out)) {
            i += static_cast<std::size_t>(width);
        } else {
            out.push_back(static_cast<wchar_t>(kReplacementCharacter));
            ++i;
        }
    }
    return out;
}

std::string WideToCp932(const wchar_t* text, std::size_t size) {
    return WideToMultiByte(kCp932, text, size, 0, nullptr);
}

std::string WideToUtf8(const wchar_t* text, std::size_t size) {
    return WideToMultiByte(CP_UTF8, text, size, 0, nullptr);
}

std::string Cp932ToUtf8(const char* bytes, std::size_t size) {
    const std::wstring wide = Cp932ToWide(bytes, size);
    return WideToUtf8(wide.data(), wide.size());
}

std::string Utf8ToCp932(const std::string& text) {
    const int length = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), n);
    BOOL lossy = FALSE;
    std::string out = WideToMultiByte(kCp932, wide.data(), wide.size(), WC_NO_BEST_FIT_CHARS, &lossy);
    return lossy ? std::string() : out;
}
