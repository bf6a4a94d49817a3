#include "platform/cp932_kana.h"

#include <cstdint>

namespace {

constexpr std::uint8_t kFirstTrail = 0x40;
constexpr std::uint8_t kLastTrail = 0xFC;

// The code points of 0x8140 to 0x81FC, by trail byte; 0 where a code has no
// character (0x817F is no trail byte at all).
constexpr std::uint16_t kCp932Symbols[kLastTrail - kFirstTrail + 1] = {
    0x3000, 0x3001, 0x3002, 0xFF0C, 0xFF0E, 0x30FB, 0xFF1A, 0xFF1B,  // 0x8140
    0xFF1F, 0xFF01, 0x309B, 0x309C, 0x00B4, 0xFF40, 0x00A8, 0xFF3E,  // 0x8148
    0xFFE3, 0xFF3F, 0x30FD, 0x30FE, 0x309D, 0x309E, 0x3003, 0x4EDD,  // 0x8150
    0x3005, 0x3006, 0x3007, 0x30FC, 0x2015, 0x2010, 0xFF0F, 0xFF3C,  // 0x8158
    0xFF5E, 0x2225, 0xFF5C, 0x2026, 0x2025, 0x2018, 0x2019, 0x201C,  // 0x8160
    0x201D, 0xFF08, 0xFF09, 0x3014, 0x3015, 0xFF3B, 0xFF3D, 0xFF5B,  // 0x8168
    0xFF5D, 0x3008, 0x3009, 0x300A, 0x300B, 0x300C, 0x300D, 0x300E,  // 0x8170
    0x300F, 0x3010, 0x3011, 0xFF0B, 0xFF0D, 0x00B1, 0x00D7, 0x0000,  // 0x8178
    0x00F7, 0xFF1D, 0x2260, 0xFF1C, 0xFF1E, 0x2266, 0x2267, 0x221E,  // 0x8180
    0x2234, 0x2642, 0x2640, 0x00B0, 0x2032, 0x2033, 0x2103, 0xFFE5,  // 0x8188
    0xFF04, 0xFFE0, 0xFFE1, 0xFF05, 0xFF03, 0xFF06, 0xFF0A, 0xFF20,  // 0x8190
    0x00A7, 0x2606, 0x2605, 0x25CB, 0x25CF, 0x25CE, 0x25C7, 0x25C6,  // 0x8198
    0x25A1, 0x25A0, 0x25B3, 0x25B2, 0x25BD, 0x25BC, 0x203B, 0x3012,  // 0x81A0
    0x2192, 0x2190, 0x2191, 0x2193, 0x3013, 0x0000, 0x0000, 0x0000,  // 0x81A8
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0x81B0
    0x2208, 0x220B, 0x2286, 0x2287, 0x2282, 0x2283, 0x222A, 0x2229,  // 0x81B8
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0x81C0
    0x2227, 0x2228, 0xFFE2, 0x21D2, 0x21D4, 0x2200, 0x2203, 0x0000,  // 0x81C8
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0x81D0
    0x0000, 0x0000, 0x2220, 0x22A5, 0x2312, 0x2202, 0x2207, 0x2261,  // 0x81D8
    0x2252, 0x226A, 0x226B, 0x221A, 0x223D, 0x221D, 0x2235, 0x222B,  // 0x81E0
    0x222C, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0x81E8
    0x212B, 0x2030, 0x266F, 0x266D, 0x266A, 0x2020, 0x2021, 0x00B6,  // 0x81F0
    0x0000, 0x0000, 0x0000, 0x0000, 0x25EF,  // 0x81F8
};

// Rows 0x82 and 0x83: runs of codes whose code points follow each other.
struct CodeRun {
    std::uint16_t first;
    std::uint16_t last;
    std::uint16_t codePoint;  // of first
};

constexpr CodeRun kCp932Runs[] = {
    {0x824F, 0x8258, 0xFF10},  // full-width digits
    {0x8260, 0x8279, 0xFF21},  // full-width capitals
    {0x8281, 0x829A, 0xFF41},  // full-width small letters
    {0x829F, 0x82F1, 0x3041},  // hiragana
    {0x8340, 0x837E, 0x30A1},  // katakana to mi
    {0x8380, 0x8396, 0x30E0},  // katakana from mu
    {0x839F, 0x83AF, 0x0391},  // Greek capitals to rho
    {0x83B0, 0x83B6, 0x03A3},  // from sigma (U+03A2 is no character)
    {0x83BF, 0x83CF, 0x03B1},  // Greek small letters to rho
    {0x83D0, 0x83D6, 0x03C3},  // from sigma (the final sigma has no code)
};

// The code point of a double-byte code, or 0 when the tables do not hold it.
std::uint32_t DoubleByteCodePoint(std::uint8_t lead, std::uint8_t trail) {
    if (trail < kFirstTrail || trail > kLastTrail) return 0;
    if (lead == 0x81) return kCp932Symbols[trail - kFirstTrail];
    const unsigned code = lead << 8 | trail;
    for (const CodeRun& run : kCp932Runs) {
        if (code >= run.first && code <= run.last) return run.codePoint + (code - run.first);
    }
    return 0;
}

// Decodes the character at p, left bytes of it remaining: its code point in
// *codePoint and its length in bytes, or 0 when it is not one of the table's.
std::size_t Decode(const std::uint8_t* p, std::size_t left, std::uint32_t* codePoint) {
    if (p[0] < 0x80) {
        *codePoint = p[0];
        return 1;
    }
    if (p[0] >= 0xA1 && p[0] <= 0xDF) {  // half-width katakana
        *codePoint = 0xFF61 + (p[0] - 0xA1u);
        return 1;
    }
    *codePoint = left >= 2 ? DoubleByteCodePoint(p[0], p[1]) : 0;
    return *codePoint != 0 ? 2 : 0;
}

// Writes the UTF-8 form of a code point below U+10000 at dst; the byte count.
std::size_t PutUtf8(char* dst, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        dst[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        dst[0] = static_cast<char>(0xC0 | codePoint >> 6);
        dst[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    dst[0] = static_cast<char>(0xE0 | codePoint >> 12);
    dst[1] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    dst[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
}

}  // namespace

bool Cp932KanaToUtf8(const char* bytes, std::size_t size, std::string* out) {
    const std::size_t start = out->size();
    // No character of one or two bytes takes more than three in UTF-8.
    out->resize(start + 3 * size);
    char* cursor = out->data() + start;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < size;) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Decode(p + i, size - i, &codePoint);
        if (length == 0) {
            out->resize(start);
            return false;
        }
        cursor += PutUtf8(cursor, codePoint);
        i += length;
    }
    out->resize(static_cast<std::size_t>(cursor - out->data()));
    return true;
}
