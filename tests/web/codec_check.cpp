// Checks the CP932 codec of this build against the digests that the
// desktop builds' converters give: every character of the Basic
// Multilingual Plane encoded, and every string of one or two bytes decoded.
// Prints each block that differs; exit status 0 when none does.
#include <cstdio>

#include "tests/cp932_digests.h"

int main() {
    int failures = 0;
    for (std::uint32_t block = 0; block < kCp932BlockCount; ++block) {
        const std::uint32_t digest = Cp932FormsDigest(block);
        if (digest == kCp932FormsDigests[block]) continue;
        std::printf("forms of block %u: %08X, expected %08X\n", static_cast<unsigned>(block),
                    static_cast<unsigned>(digest), static_cast<unsigned>(kCp932FormsDigests[block]));
        ++failures;
    }
    for (unsigned lead = 0; lead < 256; lead += kCp932DecodingLeadsPerBlock) {
        const std::uint32_t digest = Cp932DecodingDigest(lead);
        const std::uint32_t expected = kCp932DecodingDigests[lead / kCp932DecodingLeadsPerBlock];
        if (digest == expected) continue;
        std::printf("decoding from lead %02X: %08X, expected %08X\n", lead,
                    static_cast<unsigned>(digest), static_cast<unsigned>(expected));
        ++failures;
    }
    std::printf("%s\n", failures == 0 ? "CP932 codec: every digest agrees" : "CP932 codec differs");
    return failures == 0 ? 0 : 1;
}
