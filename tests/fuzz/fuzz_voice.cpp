// The check of a voice file on arbitrary bytes: it must read nothing past
// them, whatever their header declares, and say a voice fits only when its
// facts are those the singer needs. The seed in voice-corpus/ is a small
// voice of two streams made for it, which fits and sings: single-leaf
// trees, one PDF each, a vector length of 3. fuzz_sing runs the engine.
#include "fuzz_input.h"
#include "voice/syllable_phonemes.h"
#include "voice/voice_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kVoiceMaxSize) return 0;
    VoiceFacts facts = {};
    const VoiceFault fault =
        CheckVoiceBytes(data, static_cast<std::uint32_t>(size), kSungPhonemeNames, kSungPhonemeCount, &facts);
    FUZZ_CHECK(fault <= kVoiceNotAFile && fault != kVoiceMissing && fault != kVoiceNotAFile);
    FUZZ_CHECK((fault == kVoiceUnfit) == (facts.misfit != kMisfitNone));
    if (fault == kVoiceFit) {
        FUZZ_CHECK(facts.samplingRate == kVoiceSamplingRate && facts.framePeriod == kVoiceFramePeriod);
        FUZZ_CHECK(facts.streamCount >= 2 && facts.stateCount > 0 && facts.dataOffset <= size);
    }
    return 0;
}
