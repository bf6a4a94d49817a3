#include "voice/wav_file.h"

#include <cstdlib>

#include "shell/output_file.h"
#include "voice/voice_file.h"
#include "voice/wav_writer.h"

namespace {

// The next utterance's samples, encoded, to sink.
bool SingInto(SongVoice* song, WavSink sink, void* context) {
    const std::uint32_t count = NextUtteranceSampleCount(*song);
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

bool ToHandle(void* context, const std::uint8_t* bytes, std::uint32_t size) {
    DWORD written = 0;
    return WriteFile(static_cast<HANDLE>(context), bytes, size, &written, nullptr) && written == size;
}

}  // namespace

bool SingWav(SongVoice* song, WavSink sink, void* context) {
    std::uint8_t header[kWavHeaderSize];
    PutWavHeader(header, SongSampleCount(*song), kVoiceSamplingRate);
    bool ok = SongSampleCount(*song) <= kWavMaxSamples && sink(context, header, kWavHeaderSize);
    while (ok && song->nextUtterance < song->utteranceCount) ok = SingInto(song, sink, context);
    return ok;
}

bool WriteWavFile(const char* name, SongVoice* song) {
    HANDLE file = OpenOutputFile(name);
    const bool ok = file != INVALID_HANDLE_VALUE && SingWav(song, ToHandle, file);
    return CloseOutputFile(file, ok);
}
