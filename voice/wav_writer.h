// The sung song as a WAV file: RIFF/WAVE, PCM, 16-bit, mono, at the voice's
// rate. Like every encoder of the program these write at dst and return
// the number of bytes written; with dst null they write nothing and return
// the count all the same.
#ifndef RANDOMSONG_VOICE_WAV_WRITER_H
#define RANDOMSONG_VOICE_WAV_WRITER_H

#include <cstdint>

constexpr std::uint32_t kWavHeaderSize = 44;  // bytes before the samples
// The most samples a WAV's 32-bit sizes can count.
constexpr std::uint32_t kWavMaxSamples = (0xFFFFFFFFu - kWavHeaderSize) / 2;

// The bytes of a WAV of sampleCount samples, header included.
std::uint32_t WavSize(std::uint32_t sampleCount);

// The header of a WAV of sampleCount samples at rate samples a second.
std::uint32_t PutWavHeader(std::uint8_t* dst, std::uint32_t sampleCount, std::uint32_t rate);

// count samples, little-endian.
std::uint32_t PutWavSamples(std::uint8_t* dst, const std::int16_t* samples, std::uint32_t count);

#endif  // RANDOMSONG_VOICE_WAV_WRITER_H
