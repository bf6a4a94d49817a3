/*
 * Copies byte buffers to and from named files through C stdio, in binary mode.
 */
#include "web/whole_file.h"

#include <cstdio>

bool WriteWholeFile(const char* name, const std::uint8_t* bytes, std::uint32_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes, 1, size, file) == size;
    // fclose stands first so that it runs even after a short write; its flush can fail too.
    return std::fclose(file) == 0 && ok;
}

std::vector<std::uint8_t> ReadWholeFile(const char* name) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return bytes;
    std::uint8_t chunk[4096];
    // 5000 bytes come as 4096, then 904, then 0, which ends the loop.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(file);
    return bytes;
}
