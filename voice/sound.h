// The engine's samples as the WAV holds them: a high-pass filter that takes
// out the voice's DC offset and its rumble under 40 Hz, one fixed gain and
// 16-bit samples. The filter's memory runs on from one utterance to the
// next, and nothing depends on the song as a whole, so that a song sung
// utterance by utterance gives the bytes of the song sung at once.
#ifndef RANDOMSONG_VOICE_SOUND_H
#define RANDOMSONG_VOICE_SOUND_H

#include <cstddef>
#include <cstdint>

// The filter's last two inputs and outputs; all 0 at the song's start.
struct SoundFilter {
    double x1, x2;
    double y1, y2;
};

// Filters count samples of in (the engine's scale) and puts them at out,
// scaled by the gain and rounded, within -32767 to 32767.
void PutSound(SoundFilter* filter, const double* in, std::size_t count, std::int16_t* out);

#endif  // RANDOMSONG_VOICE_SOUND_H
