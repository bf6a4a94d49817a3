// The song sung into a WAV: as bytes handed on utterance by utterance, or
// whole in memory, to be written whole or not at all.
#ifndef RANDOMSONG_VOICE_WAV_FILE_H
#define RANDOMSONG_VOICE_WAV_FILE_H

#include <cstdint>

#include "voice/song_voice.h"

// Takes size bytes of the WAV, in order; false to stop.
using WavSink = bool (*)(void* context, const std::uint8_t* bytes, std::uint32_t size);

// Sings every utterance of song yet to sing (all of them after BeginSong)
// and hands the WAV's header and then each utterance's samples to sink. False when an
// utterance cannot be sung, no memory is left or sink says stop.
bool SingWav(SongVoice* song, WavSink sink, void* context);

// Sings the whole of song into a WAV in memory, which the caller releases
// with std::free, *size its bytes; null when an utterance cannot be sung,
// the song is too long for a WAV or no memory is left.
std::uint8_t* NewSungWav(SongVoice* song, std::uint32_t* size);

// Writes the size bytes of a WAV to the file name through OpenOutputFile.
// True when name holds them now; otherwise the "death" box has been shown
// and an earlier file of that name keeps its content.
bool WriteWavFile(const char* name, const std::uint8_t* bytes, std::uint32_t size);

#endif  // RANDOMSONG_VOICE_WAV_FILE_H
