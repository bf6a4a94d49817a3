// "source.txt" saved as UTF-8 or UTF-16, turned into the CP932 text that the
// syllable walk reads.
#ifndef RANDOMSONG_LYRICS_SOURCE_CONVERSION_H
#define RANDOMSONG_LYRICS_SOURCE_CONVERSION_H

#include <cstddef>
#include <cstdint>

// Told of each character that a conversion leaves out, with its line, from 1.
struct LeftOutSink {
    void (*take)(void* context, std::uint32_t line, std::uint32_t character);
    void* context;
};

// Turns the source's bytes as read, text[0..size) in a buffer of
// kSourceMaxSize bytes, into CP932 text in place and returns its size in
// bytes. A CP932 source is left byte for byte as it is, and size returned.
// A decoded one has its line ends made CR LF (one added at the end if
// missing), its half-width and ASCII characters made full-width, its
// combining marks joined, and what has no two-byte CP932 form left out and
// told to leftOut, which may be null. g_sourceEncoding gets the encoding the
// bytes are in. Returns 0 with g_sourceRefusal set when the bytes do not
// follow the encoding their byte order mark names (kSourceBadEncoding), the
// text would exceed kSourceMaxSize bytes (kSourceTooLarge) or the system
// cannot convert to CP932 (kSourceNoConverter); text is then unchanged.
std::uint32_t ConvertSource(std::uint8_t* text, std::uint32_t size, const LeftOutSink* leftOut);

// What PutCp932Text returns when the system cannot convert to CP932.
constexpr std::size_t kNoCp932Converter = static_cast<std::size_t>(-1);

// Writes the CP932 form of each of count characters at out, which holds
// capacity bytes: CR and LF as themselves, every other character as two
// bytes, or left out and told to leftOut when it has none. Returns the bytes
// written, capacity + 1 when they would not fit, or kNoCp932Converter, with
// nothing written or told, when the system has no CP932 converter.
std::size_t PutCp932Text(const std::uint32_t* chars, std::size_t count, std::uint8_t* out,
                         std::size_t capacity, const LeftOutSink* leftOut);

#endif  // RANDOMSONG_LYRICS_SOURCE_CONVERSION_H
