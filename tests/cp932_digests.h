// Digests of a build's CP932 conversions over every character and every
// short code, which the builds over iconv, over Windows' tables and over the
// browser edition's table must all give.
#ifndef RANDOMSONG_TESTS_CP932_DIGESTS_H
#define RANDOMSONG_TESTS_CP932_DIGESTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lyrics/source_conversion.h"
#include "platform/text_codec.h"

constexpr std::uint32_t kCp932BlockCount = 16;
constexpr unsigned kCp932DecodingLeadsPerBlock = 256 / kCp932BlockCount;
constexpr std::uint32_t kFnvStart = 2166136261u;

// The CP932 forms of the Basic Multilingual Plane, by blocks of 4096 code
// points: the forms written in order and the characters left out. They were
// worked out apart from this code, from Python's cp932 codec with the fixed
// forms, each NEC-selected code (ED, EE) moved to its IBM twin (FA to FC),
// and single-byte forms left out.
constexpr std::uint32_t kCp932FormsDigests[kCp932BlockCount] = {
    0x68DD6C99u, 0xF6C727C5u, 0xF45C9EC9u, 0x5690BD31u, 0x1C3EF4E6u, 0xFA0330A7u,
    0x222CD3EBu, 0x9147AC34u, 0xF1FE92BAu, 0x41EF040Bu, 0x402AF9C5u, 0x8351C7C5u,
    0x68B78BC5u, 0x2606D9C5u, 0x8FFE7BA9u, 0x9A1C90FFu,
};

// The UTF-8 text of every string of one or two bytes, by blocks of 16 first
// bytes: each first byte alone, then followed by each byte from 00 to FF;
// as glibc's iconv decodes them.
constexpr std::uint32_t kCp932DecodingDigests[kCp932BlockCount] = {
    0x16BCF1E5u, 0x4D166AA5u, 0x9772E9A5u, 0xD0FFA7E5u, 0x13EE6AE5u, 0x6DBB43A5u,
    0x23843225u, 0x87E41265u, 0xAAD795C4u, 0xCFE3721Cu, 0xB40F64CEu, 0xD6ECD505u,
    0x1D36C965u, 0xADD0FF65u, 0x36CC454Au, 0x7101C098u,
};

// FNV-1a, 32 bits.
inline std::uint32_t Fnv1a(std::uint32_t hash, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 16777619u;
    return hash;
}

inline void DigestLeftOut(void* context, std::uint32_t, std::uint32_t character) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(character >> (8 * i));
    auto* hash = static_cast<std::uint32_t*>(context);
    *hash = Fnv1a(*hash, bytes, sizeof bytes);
}

// The digest of block's forms through PutCp932Text; CR, LF and the
// surrogates are no characters of it.
inline std::uint32_t Cp932FormsDigest(std::uint32_t block) {
    std::vector<std::uint32_t> chars;
    for (std::uint32_t c = block << 12; c < (block + 1) << 12; ++c) {
        if (c != 0x0D && c != 0x0A && (c < 0xD800 || c > 0xDFFF)) chars.push_back(c);
    }
    std::uint32_t leftOut = kFnvStart;
    const LeftOutSink sink = {DigestLeftOut, &leftOut};
    std::vector<std::uint8_t> out(2 * chars.size());
    const std::size_t n = PutCp932Text(chars.data(), chars.size(), out.data(), out.size(), &sink);
    if (n > out.size()) return 0;
    return Fnv1a(leftOut, out.data(), n);
}

// The digest of the decoding through Cp932ToUtf8 of the strings that start
// with firstLead to firstLead + 15; a byte FF, which is no UTF-8, after each.
inline std::uint32_t Cp932DecodingDigest(unsigned firstLead) {
    std::uint32_t hash = kFnvStart;
    const char end = '\xFF';
    for (unsigned lead = firstLead; lead < firstLead + kCp932DecodingLeadsPerBlock; ++lead) {
        for (int trail = -1; trail < 256; ++trail) {
            const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = Cp932ToUtf8(code, trail < 0 ? 1 : 2);
            hash = Fnv1a(Fnv1a(hash, utf8.data(), utf8.size()), &end, 1);
        }
    }
    return hash;
}

#endif  // RANDOMSONG_TESTS_CP932_DIGESTS_H
