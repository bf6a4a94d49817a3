// The console of a Windows program over the C library and the wide command line.
#include "platform/console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "platform/winapi.h"

#include <shellapi.h>

void PrepareConsoleOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

char** Utf8Arguments(int* argc, char** argv) {
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return argv;
    // Each string goes into texts, a static vector, so its characters outlive this call and the
    // LocalFree below.
    for (int i = 0; i < count; ++i) texts.push_back(WideToUtf8(wide[i], std::wcslen(wide[i])));
    LocalFree(wide);
    // Pointers are taken only once texts has stopped growing: a reallocation moves the strings,
    // and a short one may keep its characters inside the moved object.
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    *argc = count;
    return pointers.data();
}
