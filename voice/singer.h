// The speech engine with one voice loaded, for the whole program: the only
// part of the system that touches the engine and its structures. Labels
// are lines in the voice's full-context format, with times ("START END
// LABEL", in units of 100 ns) or without. The engine's own messages never
// reach standard error: the caller reports once.
#ifndef RANDOMSONG_VOICE_SINGER_H
#define RANDOMSONG_VOICE_SINGER_H

#include <cstddef>
#include <cstdint>

// Loads the size bytes of a voice file, which CheckVoiceBytes has passed,
// in place of any voice loaded before; the engine keeps a copy, so bytes
// may go once this returns. False when the engine cannot load it.
bool LoadSinger(const std::uint8_t* bytes, std::uint32_t size);

// Releases the voice and all the engine holds.
void ReleaseSinger();

// The frames (5 ms) that the voice's own durations give each of the count
// untimed labels, in frames[i]. False when the engine cannot read them.
bool PredictFrames(char** labels, std::size_t count, std::uint32_t* frames);

// Renders count timed labels that span frameCount frames: label i is
// voiced throughout where voiced[i] is true, unvoiced throughout where
// breathed[i] is, elsewhere as the voice says;
// the natural log of F0 in hertz of each voiced frame comes from
// logF0[frame]; samples receives frameCount * kVoiceFramePeriod samples on
// the engine's scale (about +-32768). False when the engine fails or its
// frames do not add up to frameCount.
bool RenderLabels(char** labels, const bool* voiced, const bool* breathed, std::size_t count,
                  const double* logF0, std::uint32_t frameCount, double* samples);

#endif  // RANDOMSONG_VOICE_SINGER_H
