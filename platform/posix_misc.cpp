// The tick count, the program's own path and decimal formatting over the C
// library.
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "platform/winapi.h"

DWORD WINAPI GetTickCount(void) {
    timespec now = {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ms = static_cast<unsigned long long>(now.tv_sec) * 1000ull +
                    static_cast<unsigned long long>(now.tv_nsec) / 1000000ull;
    return static_cast<DWORD>(ms);  // wraps every 2^32 ms, as on Windows
}

int WINAPIV wsprintfA(LPSTR out, LPCSTR format, ...) {
    // wsprintfA writes at most 1024 bytes, terminator included.
    constexpr std::size_t kLimit = 1024;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, kLimit, format, args);
    va_end(args);
    if (n < 0) return 0;
    return n < static_cast<int>(kLimit) ? n : static_cast<int>(kLimit) - 1;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR name, DWORD size) {
    if (module != nullptr || size == 0) return 0;
    const ssize_t n = readlink("/proc/self/exe", name, size);
    if (n <= 0) return 0;
    if (static_cast<DWORD>(n) >= size) {
        name[size - 1] = '\0';
        return size;
    }
    name[n] = '\0';
    return static_cast<DWORD>(n);
}
