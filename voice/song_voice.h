// The song as the voice sings it, one utterance (a run of notes between
// rests) at a time, in order: begin the song, sing utterance 0, 1, ... and
// take each one's samples. The voice must be loaded (LoadSinger).
#ifndef RANDOMSONG_VOICE_SONG_VOICE_H
#define RANDOMSONG_VOICE_SONG_VOICE_H

#include <cstdint>

#include "score/track_reader.h"
#include "voice/sound.h"
#include "voice/utterance_timing.h"

struct SongVoice {
    const SongScore* score;
    int octave;                  // octaves away from the written pitch
    std::int32_t songFrames;     // the song's length in frames, to the end of its last note
    std::uint32_t utteranceCount;
    std::uint32_t nextUtterance; // the one SingUtterance sings next
    Utterance utterances[kSongSyllables];
    std::uint32_t seed;          // the pitch fluctuation's, from the notes
    SoundState sound;            // the filter's and limiter's memory, from one utterance to the next
};

// Starts singing score (which must outlive song) octave octaves away from
// its written pitch. False when the score is not complete or has no notes.
bool BeginSong(SongVoice* song, const SongScore* score, int octave);

// The samples of the whole song: from its tick 0 to the end of its last note.
std::uint32_t SongSampleCount(const SongVoice& song);

// The samples that utterance i gives the song; they follow those of i - 1.
std::uint32_t UtteranceSampleCount(const SongVoice& song, std::uint32_t i);

// The samples that the next SingUtterance puts at out; 0 once every
// utterance is sung.
std::uint32_t NextUtteranceSampleCount(const SongVoice& song);

// Sings the next utterance and puts its NextUtteranceSampleCount samples at
// out. False, with out untouched, when the engine fails or no memory is left;
// the utterances after it can still be sung.
bool SingUtterance(SongVoice* song, std::int16_t* out);

#endif  // RANDOMSONG_VOICE_SONG_VOICE_H
