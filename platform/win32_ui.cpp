// The user-interface calls of the Windows program over the W functions of
// user32. The system's texts are CP932 and go to the windows as UTF-16, so
// that they read right whatever the system's code page; a text read back
// from a window is CP932 again.
#define RANDOMSONG_WIN32_UI
#include "platform/winapi.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/text_codec.h"

namespace {

std::wstring Wide(LPCSTR text) {
    return text == nullptr ? std::wstring() : Cp932ToWide(text, std::strlen(text));
}

// How many of the first limit bytes of text hold whole CP932 characters.
std::size_t WholeCharacters(const std::string& text, std::size_t limit) {
    std::size_t i = 0;
    while (i < limit) {
        const std::size_t width = IsDBCSLeadByteEx(kCp932, static_cast<BYTE>(text[i])) ? 2 : 1;
        if (i + width > limit) break;
        i += width;
    }
    return i;
}

}  // namespace

INT_PTR WINAPI RsDialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                 DLGPROC procedure, LPARAM param) {
    // A Unicode dialog, so that its controls hold their texts as UTF-16.
    if (IS_INTRESOURCE(templateName)) {
        const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(templateName));
        return DialogBoxParamW(instance, MAKEINTRESOURCEW(id), owner, procedure, param);
    }
    const std::wstring name = Wide(templateName);
    return DialogBoxParamW(instance, name.c_str(), owner, procedure, param);
}

BOOL WINAPI RsEndDialog(HWND dialog, INT_PTR result) {
    return EndDialog(dialog, result);
}

HWND WINAPI RsGetDlgItem(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

BOOL WINAPI RsSetWindowTextA(HWND window, LPCSTR text) {
    return SetWindowTextW(window, Wide(text).c_str());
}

int WINAPI RsGetWindowTextA(HWND window, LPSTR text, int size) {
    if (text == nullptr || size <= 0) return 0;
    const int length = GetWindowTextLengthW(window);
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = length > 0 ? GetWindowTextW(window, wide.data(), length + 1) : 0;
    const std::string cp932 = WideToCp932(wide.data(), static_cast<std::size_t>(got));
    const std::size_t room = static_cast<std::size_t>(size - 1);
    const std::size_t n = WholeCharacters(cp932, std::min(cp932.size(), room));
    std::memcpy(text, cp932.data(), n);
    text[n] = '\0';
    return static_cast<int>(n);
}

int WINAPI RsMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // A null caption keeps the system's default one.
    const std::wstring wideCaption = Wide(caption);
    return MessageBoxW(owner, Wide(text).c_str(), caption != nullptr ? wideCaption.c_str() : nullptr,
                       type);
}
