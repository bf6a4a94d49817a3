// The CP932 table of a build whose C library has no CP932 converter, made
// at build time from the host's own converter by cp932_table_gen.
#ifndef RANDOMSONG_PLATFORM_CP932_TABLE_H
#define RANDOMSONG_PLATFORM_CP932_TABLE_H

#include <cstddef>
#include <cstdint>

constexpr std::uint16_t kCp932None = 0xFFFF;  // no character; U+FFFF is none, 0xFFFF no code

// Lead bytes 0x81 to 0x9F and 0xE0 to 0xFC, trail bytes 0x40 to 0xFC.
constexpr unsigned kCp932LeadCount = 0x9F - 0x81 + 1 + 0xFC - 0xE0 + 1;
constexpr std::uint8_t kCp932FirstTrail = 0x40;
constexpr std::uint8_t kCp932LastTrail = 0xFC;
constexpr unsigned kCp932TrailCount = kCp932LastTrail - kCp932FirstTrail + 1;

// The index of lead among the lead bytes, or -1 when it is none.
constexpr int Cp932LeadIndex(std::uint8_t lead) {
    if (lead >= 0x81 && lead <= 0x9F) return lead - 0x81;
    if (lead >= 0xE0 && lead <= 0xFC) return 0x9F - 0x81 + 1 + lead - 0xE0;
    return -1;
}

// The lead byte of an index that Cp932LeadIndex gave.
constexpr std::uint8_t Cp932LeadByte(unsigned index) {
    return static_cast<std::uint8_t>(index <= 0x9F - 0x81 ? 0x81 + index : 0xE0 + index - (0x9F - 0x81 + 1));
}

// Calls take(character, code) for every code of single and doubles that is
// a character, from the lowest code up (a single byte's code is below 0x100).
template <typename Take>
void ForEachCp932Code(const std::uint16_t (&single)[256],
                      const std::uint16_t (&doubles)[kCp932LeadCount][kCp932TrailCount], Take take) {
    for (unsigned b = 0; b < 256; ++b) {
        if (single[b] != kCp932None) take(single[b], static_cast<std::uint16_t>(b));
    }
    for (unsigned index = 0; index < kCp932LeadCount; ++index) {
        for (unsigned i = 0; i < kCp932TrailCount; ++i) {
            const unsigned code = Cp932LeadByte(index) << 8 | (kCp932FirstTrail + i);
            if (doubles[index][i] != kCp932None) take(doubles[index][i], static_cast<std::uint16_t>(code));
        }
    }
}

// The code point of each single byte, kCp932None for a lead byte or one
// that is no character.
extern const std::uint16_t kCp932SingleBytes[256];

// The code point of each double-byte code by lead index and trail byte,
// kCp932None where the code is no character.
extern const std::uint16_t kCp932DoubleBytes[kCp932LeadCount][kCp932TrailCount];

// Where the converter's encoding is not the lowest code that decodes to a
// character: the character and its code (a single byte below 0x100), or
// kCp932None when it has no form at all. Rising by character.
struct Cp932Exception {
    std::uint16_t character;
    std::uint16_t code;
};
extern const Cp932Exception kCp932EncodeExceptions[];
extern const std::size_t kCp932EncodeExceptionCount;

#endif  // RANDOMSONG_PLATFORM_CP932_TABLE_H
