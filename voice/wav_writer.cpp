/*
 * Encodes a WAV's header and samples byte by byte, lowest byte first, whatever the machine's own
 * byte order. Each helper returns its field's size, and the running sum n gives the offset of the
 * next field, so measuring with a null dst takes the same path as writing.
 */
#include "voice/wav_writer.h"

#include <cassert>

#include "common/put_cursor.h"

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;  // bytes a sample
constexpr std::uint32_t kFormatChunkSize = 16;

// The array of 5 admits only literals of four characters; their closing NUL is not written.
std::uint32_t PutTag(std::uint8_t* dst, const char (&tag)[5]) {
    if (dst != nullptr) {
        for (int i = 0; i < 4; ++i) dst[i] = static_cast<std::uint8_t>(tag[i]);
    }
    return 4;
}

std::uint32_t Put16(std::uint8_t* dst, std::uint16_t value) {
    if (dst != nullptr) {
        dst[0] = static_cast<std::uint8_t>(value & 0xFF);
        dst[1] = static_cast<std::uint8_t>(value >> 8);
    }
    return 2;
}

// 0x01020304 becomes 04 03 02 01.
std::uint32_t Put32(std::uint8_t* dst, std::uint32_t value) {
    if (dst != nullptr) {
        for (int i = 0; i < 4; ++i) dst[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
    return 4;
}

}  // namespace

// The sum stays within 32 bits only up to kWavMaxSamples, which callers must check.
std::uint32_t WavSize(std::uint32_t sampleCount) {
    return kWavHeaderSize + sampleCount * kBlockAlign;
}

std::uint32_t PutWavHeader(std::uint8_t* dst, std::uint32_t sampleCount, std::uint32_t rate) {
    const std::uint32_t dataSize = sampleCount * kBlockAlign;
    std::uint32_t n = PutTag(dst, "RIFF");
    // For 100 samples the whole is 244 bytes, so 236 is stored here and 200 as the data size.
    n += Put32(At(dst, n), WavSize(sampleCount) - 8);  // what follows the chunk's size
    n += PutTag(At(dst, n), "WAVE");
    n += PutTag(At(dst, n), "fmt ");
    n += Put32(At(dst, n), kFormatChunkSize);
    n += Put16(At(dst, n), kFormatPcm);
    n += Put16(At(dst, n), kChannels);
    n += Put32(At(dst, n), rate);
    n += Put32(At(dst, n), rate * kBlockAlign);  // bytes a second
    n += Put16(At(dst, n), kBlockAlign);
    n += Put16(At(dst, n), kBitsPerSample);
    n += PutTag(At(dst, n), "data");
    n += Put32(At(dst, n), dataSize);
    assert(n == kWavHeaderSize);
    return n;
}

std::uint32_t PutWavSamples(std::uint8_t* dst, const std::int16_t* samples, std::uint32_t count) {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The cast keeps the sample's two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
        n += Put16(At(dst, n), static_cast<std::uint16_t>(samples[i]));
    }
    return n;
}
