// The engine's samples as the WAV holds them: a high-pass filter that takes
// out the voice's DC offset and its rumble under 40 Hz, one fixed gain, the
// peak limiter and 16-bit samples. The filter's and the limiter's memory
// run on from one utterance to the next, and nothing depends on the song
// as a whole, so that a song sung utterance by utterance gives the bytes
// of the song sung at once.
#ifndef RANDOMSONG_VOICE_SOUND_H
#define RANDOMSONG_VOICE_SOUND_H

#include <cstddef>
#include <cstdint>

#include "voice/limiter.h"

// The filter's last two inputs and outputs; all 0 at the song's start.
struct SoundFilter {
    double x1, x2;
    double y1, y2;
};

// What the sound keeps from one utterance to the next.
struct SoundState {
    SoundFilter filter;
    Limiter limiter;
};

// The state at the song's start.
SoundState StartSound();

// Filters, scales and limits count samples of in (the engine's scale; in
// is overwritten) and puts them at out, rounded, within -kLimitCeiling to
// kLimitCeiling. scratch is room for count values.
void PutSound(SoundState* state, double* in, std::size_t count, double* scratch, std::int16_t* out);

#endif  // RANDOMSONG_VOICE_SOUND_H
