// Cutting arbitrary bytes into syllables. The text lies in a heap block of
// exactly its size, so that AddressSanitizer sees any read past its end.
#include <cstring>
#include <vector>

#include "common/globals.h"
#include "common/random.h"
#include "common/records.h"
#include "fuzz_input.h"
#include "lyrics/syllables.h"

namespace {

// A successful cut leaves 1000 well-formed records, and the last one is
// never a phrase end.
void CheckRecords(const std::uint8_t* area) {
    const SyllableRecord* rec = reinterpret_cast<const SyllableRecord*>(area);
    for (unsigned n = 0; n < kRecordCount; ++n) {
        FUZZ_CHECK(rec[n].length == 2 || rec[n].length == 4);
        FUZZ_CHECK(rec[n].phraseEnd <= 1);
        FUZZ_CHECK(rec[n].zero == 0);
        if (rec[n].length == 2) FUZZ_CHECK(rec[n].text[2] == 0 && rec[n].text[3] == 0);
    }
    FUZZ_CHECK(rec[kRecordCount - 1].phraseEnd == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input;
    if (!SplitFuzzInput(data, size, &input) || input.sourceSize > kSourceMaxSize) return 0;
    const std::vector<std::uint8_t> text(input.source, input.source + input.sourceSize);
    const auto textSize = static_cast<std::uint32_t>(text.size());
    static std::uint8_t first[kRecordAreaSize];
    static std::uint8_t second[kRecordAreaSize];
    std::memset(first, 0, sizeof first);
    std::memset(second, 0, sizeof second);

    SeedRandom(input.seed);
    const bool ok = CutSyllables(text.data(), textSize, first);
    const SourceRefusal refusal = g_sourceRefusal;
    FUZZ_CHECK(ok == (refusal == kSourceUsable));
    FUZZ_CHECK(ok || refusal == kSourceNoLineEnd || refusal == kSourceNoLineChange);
    if (ok) CheckRecords(first);

    // The same seed and text give the same records and the same verdict.
    SeedRandom(input.seed);
    FUZZ_CHECK(CutSyllables(text.data(), textSize, second) == ok);
    if (ok) FUZZ_CHECK(std::memcmp(first, second, sizeof first) == 0);
    return 0;
}
