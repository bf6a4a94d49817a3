#include "voice/singer.h"

#include <HTS_engine.h>
#include <HTS_hidden.h>

#include <cstdlib>
#include <cstring>

#include "voice/voice_file.h"

namespace {

constexpr std::size_t kLogF0Stream = 1;  // the stream after the spectrum's, as the voice's check made sure
constexpr std::size_t kEdgeStateFrames = 4;
constexpr std::size_t kSpectrumStream = 0;  // its first coefficient, c0, carries the power
constexpr std::size_t kReleaseFrames = 3;   // 15 ms: the sung release at an utterance's end
constexpr char kEngineAllocationReport[] = "HTS_calloc:";  // how the engine's failed allocation is reported

HTS_Engine g_engine;    // the engine, initialised by LoadSinger
bool g_loaded = false;  // g_engine holds a voice
const std::uint8_t* g_voiceBytes = nullptr;  // the checked voice while LoadSinger loads it, else null
std::uint32_t g_voiceSize = 0;               // bytes at g_voiceBytes

bool MakeStates(char** labels, std::size_t count, bool timed) {
    HTS_Engine_set_phoneme_alignment_flag(&g_engine, timed ? TRUE : FALSE);
    return g_loaded && count > 0 &&
           HTS_Engine_generate_state_sequence_from_strings(&g_engine, labels, count) == TRUE &&
           g_engine.label.size == count;
}

// The generated log F0 holds voiced frames only, in order; each takes the
// curve's value at its frame.
void WriteLogF0(const double* logF0, std::uint32_t frameCount) {
    HTS_PStream* stream = &g_engine.pss.pstream[kLogF0Stream];
    std::size_t voiced = 0;
    for (std::uint32_t t = 0; t < frameCount && voiced < stream->length; ++t) {
        if (stream->msd_flag[t] == TRUE) stream->par[voiced++][0] = logF0[t];
    }
}

// A label that sings is voiced in every state, whatever the voice would
// say, and holds its middle state: the others, the way into the vowel and
// out of it, keep at most kEdgeStateFrames each, and the middle one takes
// the rest. A speaking voice would stretch them all alike, and fade an
// utterance's last vowel into a whisper long before its note ends.
void SustainLabels(const bool* voiced, std::size_t count) {
    double* msd = g_engine.sss.sstream[kLogF0Stream].msd;
    std::size_t* duration = g_engine.sss.duration;
    const std::size_t states = g_engine.sss.nstate;
    for (std::size_t i = 0; i < count; ++i) {
        if (!voiced[i]) continue;
        std::size_t* d = duration + i * states;
        for (std::size_t s = 0; s < states; ++s) {
            msd[i * states + s] = 1.0;
            if (s == states / 2 || d[s] <= kEdgeStateFrames) continue;
            d[states / 2] += d[s] - kEdgeStateFrames;
            d[s] = kEdgeStateFrames;
        }
    }
}

// The first frame of label i.
std::size_t LabelStart(std::size_t i) {
    std::size_t frame = 0;
    for (std::size_t k = 0; k < i * g_engine.sss.nstate; ++k) frame += g_engine.sss.duration[k];
    return frame;
}

// The voice, trained on speech, lets its power and its vowel fade over the
// last phoneme before a pause, some 45 ms before it ends. Where the
// utterance's last phoneme before its closing sil sings, its spectrum (c0,
// the power, with the rest) is held from the middle of it as it is there,
// and eases back onto the generated one over the last kReleaseFrames: the
// note is sung to its end and released, not cut.
void HoldFinalVowel(const bool* voiced, std::size_t count) {
    if (count < 3 || !voiced[count - 2]) return;
    const std::size_t begin = LabelStart(count - 2);
    const std::size_t end = LabelStart(count - 1);
    HTS_PStream* stream = &g_engine.pss.pstream[kSpectrumStream];
    if (end > stream->length || end - begin < 2 * kReleaseFrames) return;
    const double* held = stream->par[begin + (end - begin) / 2];
    for (std::size_t t = begin + (end - begin) / 2 + 1; t < end; ++t) {
        const std::size_t left = end - t;
        const double share = left > kReleaseFrames ? 1.0 : static_cast<double>(left) / (kReleaseFrames + 1);
        for (std::size_t k = 0; k < stream->vector_length; ++k) {
            stream->par[t][k] += (held[k] - stream->par[t][k]) * share;
        }
    }
}

// A voiceless consonant is unvoiced in every state: the voice, trained on
// speech, voices much of the h of は or ほ between two vowels, and a sung
// line, slower than speech, would lose it.
void BreatheLabels(const bool* breathed, std::size_t count) {
    double* msd = g_engine.sss.sstream[kLogF0Stream].msd;
    const std::size_t states = g_engine.sss.nstate;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t s = 0; breathed[i] && s < states; ++s) msd[i * states + s] = 0.0;
    }
}

}  // namespace

// The engine's own report of a problem, in place of the one that prints it
// and exits: every call of the engine here checks what it returns, and the
// caller reports once. All but one: an allocation the engine could not have
// (HTS_calloc's report) returns null to code that writes through it, over
// whatever lies from address 0 on, which in the browser's wasm memory is
// the program's own data, and the next call traps on what is left. The
// process ends there instead, before anything is overwritten; in the wasm,
// the call throws and the page loads the singer again.
extern "C" void HTS_error(int, const char* message, ...) {
    if (std::strncmp(message, kEngineAllocationReport, sizeof kEngineAllocationReport - 1) == 0) std::abort();
}

// The engine's open of a file by name, which it makes only for the voice
// it loads (labels come as strings): a copy of the checked bytes, so that
// what is sung is what was checked. Null outside LoadSinger.
extern "C" HTS_File* HTS_fopen_from_fn(const char*, const char*) {
    if (g_voiceBytes == nullptr) return nullptr;
    return HTS_fopen_from_data(const_cast<std::uint8_t*>(g_voiceBytes), g_voiceSize);
}

bool LoadSinger(const std::uint8_t* bytes, std::uint32_t size) {
    ReleaseSinger();
    HTS_Engine_initialize(&g_engine);
    char name[] = "voice";
    char* voices[] = {name};
    g_voiceBytes = bytes;
    g_voiceSize = size;
    const bool loaded = HTS_Engine_load(&g_engine, voices, 1) == TRUE;
    g_voiceBytes = nullptr;
    g_loaded = loaded &&
               HTS_Engine_get_sampling_frequency(&g_engine) == kVoiceSamplingRate &&
               HTS_Engine_get_fperiod(&g_engine) == kVoiceFramePeriod &&
               HTS_Engine_get_nstream(&g_engine) > kLogF0Stream;
    if (!g_loaded) HTS_Engine_clear(&g_engine);
    return g_loaded;
}

void ReleaseSinger() {
    if (g_loaded) HTS_Engine_clear(&g_engine);
    g_loaded = false;
}

bool PredictFrames(char** labels, std::size_t count, std::uint32_t* frames) {
    const bool made = MakeStates(labels, count, false);
    const std::size_t states = HTS_Engine_get_nstate(&g_engine);
    for (std::size_t i = 0; made && i < count; ++i) {
        frames[i] = 0;
        for (std::size_t s = 0; s < states; ++s) {
            frames[i] += static_cast<std::uint32_t>(HTS_Engine_get_state_duration(&g_engine, i * states + s));
        }
    }
    if (g_loaded) HTS_Engine_refresh(&g_engine);
    return made;
}

bool RenderLabels(char** labels, const bool* voiced, const bool* breathed, std::size_t count,
                  const double* logF0, std::uint32_t frameCount, double* samples) {
    bool made = MakeStates(labels, count, true) && g_engine.sss.total_frame == frameCount;
    if (made) {
        SustainLabels(voiced, count);
        BreatheLabels(breathed, count);
    }
    made = made && HTS_Engine_generate_parameter_sequence(&g_engine) == TRUE;
    if (made) {
        WriteLogF0(logF0, frameCount);
        HoldFinalVowel(voiced, count);
    }
    made = made && HTS_Engine_generate_sample_sequence(&g_engine) == TRUE &&
           HTS_Engine_get_nsamples(&g_engine) == std::size_t{frameCount} * kVoiceFramePeriod;
    for (std::size_t i = 0; made && i < std::size_t{frameCount} * kVoiceFramePeriod; ++i) {
        samples[i] = HTS_Engine_get_generated_speech(&g_engine, i);
    }
    if (g_loaded) HTS_Engine_refresh(&g_engine);
    return made;
}
