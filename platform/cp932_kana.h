// The CP932 characters that lyrics and labels are made of, decoded without
// a conversion library: ASCII, half-width katakana, and the double-byte
// codes of the first three rows (punctuation and symbols, full-width digits
// and letters, hiragana, katakana, Greek).
#ifndef RANDOMSONG_PLATFORM_CP932_KANA_H
#define RANDOMSONG_PLATFORM_CP932_KANA_H

#include <cstddef>
#include <string>

// Appends the UTF-8 form of size CP932 bytes to out and returns true when
// every character is one of those above, with the code points the system's
// converter gives them; otherwise returns false and leaves out as it was.
bool Cp932KanaToUtf8(const char* bytes, std::size_t size, std::string* out);

#endif  // RANDOMSONG_PLATFORM_CP932_KANA_H
