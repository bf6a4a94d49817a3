// Conversion of the system's CP932 texts for the outside world.
#ifndef RANDOMSONG_PLATFORM_TEXT_CODEC_H
#define RANDOMSONG_PLATFORM_TEXT_CODEC_H

#include <cstddef>
#include <string>

// The UTF-8 form of size CP932 bytes. A byte sequence that is not CP932
// becomes U+FFFD, one per byte, and the conversion goes on after it.
std::string Cp932ToUtf8(const char* bytes, std::size_t size);

// The CP932 form of UTF-8 text; empty when some character has none.
std::string Utf8ToCp932(const std::string& text);

#ifdef _WIN32
constexpr unsigned kCp932 = 932;  // the code page of the system's texts

// The UTF-16 form of size CP932 bytes, whatever the system's code page; an
// undecodable byte becomes U+FFFD, as above.
std::wstring Cp932ToWide(const char* bytes, std::size_t size);

// The CP932 form of UTF-16 text; a character without one becomes "?".
std::string WideToCp932(const wchar_t* text, std::size_t size);

// The UTF-8 form of UTF-16 text.
std::string WideToUtf8(const wchar_t* text, std::size_t size);
#endif

#endif  // RANDOMSONG_PLATFORM_TEXT_CODEC_H
