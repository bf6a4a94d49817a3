/*
 * Sings a song utterance by utterance and passes the encoded bytes to a sink, header first.
 * NewSungWav uses a sink that fills one buffer of the WAV's exact size, and WriteWavFile later
 * puts such finished bytes into a file, so singing and writing stay separate steps.
 */
#include "voice/wav_file.h"

#include <cstdlib>
#include <cstring>

#include "shell/output_file.h"
#include "voice/voice_file.h"
#include "voice/wav_writer.h"

namespace {

// The next utterance's samples, encoded, to sink.
bool SingInto(SongVoice* song, WavSink sink, void* context) {
    const std::uint32_t count = NextUtteranceSampleCount(*song);
    // The extra byte keeps the request above zero: malloc(0) may return null, which would pass for
    // a lack of memory.
    auto* samples = static_cast<std::int16_t*>(std::malloc(std::size_t{count} * sizeof(std::int16_t) + 1));
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(std::size_t{count} * 2 + 1));
    bool ok = samples != nullptr && bytes != nullptr && SingUtterance(song, samples);
    if (ok) {
        const std::uint32_t size = PutWavSamples(bytes, samples, count);
        ok = sink(context, bytes, size);
    }
    std::free(samples);
    std::free(bytes);
    return ok;
}

// WriteFile can succeed with fewer bytes than asked, so the count is compared too.
bool ToHandle(void* context, const std::uint8_t* bytes, std::uint32_t size) {
    DWORD written = 0;
    return WriteFile(static_cast<HANDLE>(context), bytes, size, &written, nullptr) && written == size;
}

// A WAV being sung into memory.
struct WavBuffer {
    std::uint8_t* bytes;
    std::uint32_t capacity;  // bytes: the whole WAV
    std::uint32_t used;
};

bool ToBuffer(void* context, const std::uint8_t* bytes, std::uint32_t size) {
    auto* out = static_cast<WavBuffer*>(context);
    // used never passes capacity, so this subtraction cannot wrap, whereas used + size could.
    if (size > out->capacity - out->used) return false;
    std::memcpy(out->bytes + out->used, bytes, size);
    out->used += size;
    return true;
}

}  // namespace

bool SingWav(SongVoice* song, WavSink sink, void* context) {
    std::uint8_t header[kWavHeaderSize];
    PutWavHeader(header, SongSampleCount(*song), kVoiceSamplingRate);
    // The length is tested before the sink gets the header, so one whose 32-bit sizes have wrapped
    // is never handed on.
    bool ok = SongSampleCount(*song) <= kWavMaxSamples && sink(context, header, kWavHeaderSize);
    while (ok && song->nextUtterance < song->utteranceCount) ok = SingInto(song, sink, context);
    return ok;
}

std::uint8_t* NewSungWav(SongVoice* song, std::uint32_t* size) {
    *size = 0;
    // This comes before the sizes are worked out, as capacity is 32-bit: at the limit of
    // 2147483625 samples it is 4294967294, which just fits.
    if (SongSampleCount(*song) > kWavMaxSamples) return nullptr;
    WavBuffer out = {static_cast<std::uint8_t*>(std::malloc(kWavHeaderSize + std::size_t{SongSampleCount(*song)} * 2)),
                     kWavHeaderSize + SongSampleCount(*song) * 2, 0};
    // A buffer not filled to the last byte counts as a failure, since its header would declare
    // more samples than follow.
    if (out.bytes != nullptr && SingWav(song, ToBuffer, &out) && out.used == out.capacity) {
        *size = out.used;
        return out.bytes;
    }
    std::free(out.bytes);
    return nullptr;
}

bool WriteWavFile(const char* name, const std::uint8_t* bytes, std::uint32_t size) {
    HANDLE file = OpenOutputFile(name);
    const bool ok = file != INVALID_HANDLE_VALUE && ToHandle(file, bytes, size);
    // CloseOutputFile is called even when the file did not open, and its result is the one
    // returned.
    return CloseOutputFile(file, ok);
}
