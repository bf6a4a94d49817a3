// Converting arbitrary bytes as a source saved on another system. The text
// lies in a heap block of exactly the text area's size, so that
// AddressSanitizer sees any write past its end.
#include <cstring>
#include <vector>

#include "common/globals.h"
#include "common/source_limits.h"
#include "fuzz_input.h"
#include "lyrics/source_conversion.h"
#include "lyrics/source_encoding.h"

namespace {

bool IsLeadByte(std::uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A decoded source comes out as the walk wants it: two-byte characters and
// CR LF pairs only, ending with CR LF.
void CheckConverted(const std::uint8_t* text, std::uint32_t size) {
    FUZZ_CHECK(size >= 2 && text[size - 2] == 0x0D && text[size - 1] == 0x0A);
    for (std::uint32_t p = 0; p < size; p += 2) {
        FUZZ_CHECK(p + 1 < size);
        if (text[p] == 0x0D) {
            FUZZ_CHECK(text[p + 1] == 0x0A);
        } else {
            FUZZ_CHECK(IsLeadByte(text[p]));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input;
    // Only a source within the limits as saved reaches the conversion.
    if (!SplitFuzzInput(data, size, &input) || input.sourceSize < kSourceMinSize ||
        input.sourceSize > kSourceMaxSize) {
        return 0;
    }
    const auto read = static_cast<std::uint32_t>(input.sourceSize);
    std::vector<std::uint8_t> text(kSourceMaxSize);
    std::memcpy(text.data(), input.source, read);
    std::uint32_t markSize = 0;
    const SourceEncoding encoding = DetectSourceEncoding(text.data(), read, &markSize);

    const std::uint32_t converted = ConvertSource(text.data(), read, nullptr);
    FUZZ_CHECK(converted <= kSourceMaxSize);
    if (converted == 0) {
        // A refusal leaves the bytes as read.
        FUZZ_CHECK(g_sourceRefusal == kSourceBadEncoding || g_sourceRefusal == kSourceTooLarge);
        FUZZ_CHECK(std::memcmp(text.data(), input.source, read) == 0);
    } else if (encoding == kEncodingCp932) {
        FUZZ_CHECK(converted == read);
        FUZZ_CHECK(std::memcmp(text.data(), input.source, read) == 0);
    } else {
        CheckConverted(text.data(), converted);
    }
    return 0;
}
