#include "voice/singer.h"

#include <HTS_engine.h>

#include "voice/voice_file.h"

namespace {

constexpr std::size_t kLogF0Stream = 1;  // the stream after the spectrum's, as the voice's check made sure

HTS_Engine g_engine;          // the engine, initialised by LoadSinger
bool g_loaded = false;        // g_engine holds a voice
std::uint32_t g_messages = 0;  // the engine's messages since TakeEngineMessages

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

// Every state of a label that sings is voiced, whatever the voice would
// say: a speaking voice lets a phrase's last vowel fade into a whisper.
void VoiceLabels(const bool* voiced, std::size_t count) {
    double* msd = g_engine.sss.sstream[kLogF0Stream].msd;
    const std::size_t states = g_engine.sss.nstate;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t s = 0; voiced[i] && s < states; ++s) msd[i * states + s] = 1.0;
    }
}

}  // namespace

// The engine's own report of a problem: counted, never printed, and never
// an exit: every caller of the engine checks what it returns.
extern "C" void HTS_error(int, const char*, ...) {
    ++g_messages;
}

bool LoadSinger(const char* name) {
    ReleaseSinger();
    HTS_Engine_initialize(&g_engine);
    char* voices[] = {const_cast<char*>(name)};
    g_loaded = HTS_Engine_load(&g_engine, voices, 1) == TRUE &&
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

bool RenderLabels(char** labels, const bool* voiced, std::size_t count, const double* logF0,
                  std::uint32_t frameCount, double* samples) {
    bool made = MakeStates(labels, count, true) && g_engine.sss.total_frame == frameCount;
    if (made) VoiceLabels(voiced, count);
    made = made && HTS_Engine_generate_parameter_sequence(&g_engine) == TRUE;
    if (made) WriteLogF0(logF0, frameCount);
    made = made && HTS_Engine_generate_sample_sequence(&g_engine) == TRUE &&
           HTS_Engine_get_nsamples(&g_engine) == std::size_t{frameCount} * kVoiceFramePeriod;
    for (std::size_t i = 0; made && i < std::size_t{frameCount} * kVoiceFramePeriod; ++i) {
        samples[i] = HTS_Engine_get_generated_speech(&g_engine, i);
    }
    if (g_loaded) HTS_Engine_refresh(&g_engine);
    return made;
}

std::uint32_t TakeEngineMessages() {
    const std::uint32_t messages = g_messages;
    g_messages = 0;
    return messages;
}
