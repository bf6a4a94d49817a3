// The phonemes of one utterance, the notes between two rests that the voice
// sings in one go, each tied to the note it is sung on.
#ifndef RANDOMSONG_VOICE_UTTERANCE_PHONEMES_H
#define RANDOMSONG_VOICE_UTTERANCE_PHONEMES_H

#include <cstddef>
#include <cstdint>

#include "score/track_reader.h"
#include "voice/syllable_phonemes.h"

// Where a phoneme sits against its note.
enum PhonemeRole : std::uint8_t {
    kConsonant,  // sung just before its note's onset, ending on it
    kVowel,      // starts on its note's onset (ー, ゛ and ゜ repeat the vowel before; ん is "N")
    kHold,       // っ: the vowel before (its name) runs on from the note's onset
    kClosure,    // "cl", at the end of a っ's note: silence until the next note's first phoneme
};

struct SungPhoneme {
    char name[kPhonemeNameCapacity];  // the voice's phoneme, terminated
    std::uint16_t note;               // index into the utterance's notes
    std::uint8_t role;                // a PhonemeRole
};

// A syllable gives at most a consonant and a vowel, or a hold and a closure.
constexpr std::size_t kMaxPhonemesPerSyllable = 2;

// Puts the phonemes of the utterance notes[0..count), in the order they are
// sung, at dst, which holds capacity of them (dst may be null when capacity
// is 0). Returns how many the utterance has; when that is more than capacity,
// nothing is written, and kMaxPhonemesPerSyllable * count always fits.
// Every note gives at least one phoneme. Each note's syllable is its cp932
// bytes read by ReadSyllable; one without a reading is sung on "N". ー (or
// a lone ゛ or ゜) repeats the last vowel sung in the utterance, and is "N"
// when the utterance starts with it. っ gives a kHold of the vowel just before
// and a kClosure; after a closure or at the utterance's start there is nothing
// to hold, and it gives the closure alone.
std::size_t PutUtterancePhonemes(SungPhoneme* dst, std::size_t capacity, const ScoreNote* notes,
                              std::size_t count);

#endif  // RANDOMSONG_VOICE_UTTERANCE_PHONEMES_H
