// Files of the wasm module's in-memory file system, written and read whole:
// how the page's bytes become the files that the desktop code opens, and
// its outputs come back.
#ifndef RANDOMSONG_WEB_WHOLE_FILE_H
#define RANDOMSONG_WEB_WHOLE_FILE_H

#include <cstdint>
#include <vector>

// Writes the size bytes as the file name. False when it could not be
// written whole.
bool WriteWholeFile(const char* name, const std::uint8_t* bytes, std::uint32_t size);

// The bytes of the file name; none when it cannot be opened.
std::vector<std::uint8_t> ReadWholeFile(const char* name);

#endif  // RANDOMSONG_WEB_WHOLE_FILE_H
