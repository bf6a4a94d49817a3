// When each phoneme of the song is sung. Times are frames of 5 ms from the
// song's tick 0. The song is cut into utterances, one for each run of notes
// between rests; each utterance owns a span of frames, and the spans lie
// end to end, so that the utterances rendered one by one make the song.
#ifndef RANDOMSONG_VOICE_UTTERANCE_TIMING_H
#define RANDOMSONG_VOICE_UTTERANCE_TIMING_H

#include <cstddef>
#include <cstdint>

#include "score/track_reader.h"
#include "voice/utterance_phonemes.h"

// Frames of silence an utterance keeps before the song's start and after
// its end, which the WAV leaves out, so that every utterance starts and
// ends in silence.
constexpr std::int32_t kEdgeFrames = 10;

struct Utterance {
    std::uint32_t firstNote;  // index into the score's notes
    std::uint32_t noteCount;
    std::int32_t begin;       // first frame, before 0 for the song's first utterance
    std::int32_t end;         // frame after the last, past the song's end for its last
};

// The frame at ticks into score, rounded to the nearest.
std::int32_t FrameAt(const SongScore& score, std::uint32_t ticks);

// The frame where score's last note ends: the song's length in frames.
std::int32_t SongFrames(const SongScore& score);

// Cuts score's notes into utterances at dst, which holds one per note.
// Each takes a quarter of the rest after it, the next the rest of it.
// Returns how many there are, 0 for a song without notes.
std::uint32_t SplitUtterances(const SongScore& score, Utterance* dst);

// The first frame of each of the count phonemes p of utterance u, in
// starts, from the voice's own lengths in predicted (frames): a vowel or a
// hold starts on its note's onset; the consonants and closures before it
// take their own lengths, within half of the note or rest before it, and
// end on it; those after the last vowel end with the last note. The song's
// first consonant starts at 0 and its vowel follows it. starts[count]
// receives the last note's end.
void PlacePhonemes(const SongScore& score, const Utterance& u, const SungPhoneme* p,
                   std::size_t count, const std::uint32_t* predicted, std::int32_t* starts);

#endif  // RANDOMSONG_VOICE_UTTERANCE_TIMING_H
