/*
 * Converts one character per call, so that the length and the lossy flag tell for each whether it
 * has a two-byte form.
 */
#include "platform/cp932_forms.h"

#include "platform/text_codec.h"
#include "platform/winapi.h"

bool GetCp932Pairs(const std::uint32_t* chars, std::size_t count, std::uint8_t* pairs) {
    if (!IsValidCodePage(kCp932)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        char form[4] = {};
        BOOL lossy = FALSE;
        int n = 0;
        // A wchar_t has 16 bits here: the cast would turn U+13042 into U+3042, so n stays 0
        // instead.
        if (chars[i] <= 0xFFFF) {
            const wchar_t wide = static_cast<wchar_t>(chars[i]);
            n = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, &wide, 1, form, sizeof form,
                                    nullptr, &lossy);
        }
        const bool ok = n == 2 && !lossy;
        pairs[2 * i] = ok ? static_cast<std::uint8_t>(form[0]) : 0;
        pairs[2 * i + 1] = ok ? static_cast<std::uint8_t>(form[1]) : 0;
    }
    return true;
}
