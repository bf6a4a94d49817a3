#include "shell/output_file.h"

#include <cstring>

namespace {

HANDLE CreateForWriting(const char* name) {
    return CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Creates the deepest missing directory of path whose parent exists, cutting
// path at each backslash from the right. True when the directory it stopped
// at exists now, so that creating the file is worth another try.
bool CreateDeepestDirectory(char* path) {
    for (std::size_t i = std::strlen(path); i-- > 0;) {
        if (path[i] != '\\') continue;
        path[i] = '\0';
        if (CreateDirectoryA(path, nullptr)) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_SUCCESS || error == ERROR_ALREADY_EXISTS) return true;
    }
    return false;
}

std::size_t CountSeparators(const char* path) {
    std::size_t count = 0;
    for (; *path != '\0'; ++path) count += *path == '\\';
    return count;
}

}  // namespace

HANDLE OpenOutputFile(const char* name) {
    char path[kOutputPathSize];
    // Each useful pass creates one directory level, so a name needs at most
    // one pass per separator; more would only retry a file that cannot be made.
    const std::size_t passes = CountSeparators(name);
    for (std::size_t pass = 0;; ++pass) {
        HANDLE file = CreateForWriting(name);
        if (file != INVALID_HANDLE_VALUE) return file;
        std::strncpy(path, name, sizeof path - 1);
        path[sizeof path - 1] = '\0';
        if (pass >= passes || !CreateDeepestDirectory(path)) break;
    }
    MessageBoxA(nullptr, "death", nullptr, MB_OK);
    return INVALID_HANDLE_VALUE;
}
