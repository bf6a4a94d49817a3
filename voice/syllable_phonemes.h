// How the voice sings each syllable the lyrics can hold: a syllable's CP932
// bytes (one double-byte character, perhaps with a small kana joined to it)
// to the voice's phonemes, a consonant and a vowel.
#ifndef RANDOMSONG_VOICE_SYLLABLE_PHONEMES_H
#define RANDOMSONG_VOICE_SYLLABLE_PHONEMES_H

#include <cstddef>
#include <cstdint>

// What a syllable does with its note.
enum SyllableSound : std::uint8_t {
    kSoundMora,      // its consonant, if any, then its vowel (a i u e o, or N for ん)
    kSoundLong,      // ー, or a lone ゛ or ゜: the vowel before it, held on
    kSoundGeminate,  // っ or ッ: the vowel before it held, then a closure
    kSoundUnread,    // no reading (kanji, letters, signs): sung on ん as kSoundMora "N"
};

constexpr std::size_t kPhonemeNameCapacity = 4;  // the longest name, "sil", and its terminator

struct SyllableReading {
    char consonant[kPhonemeNameCapacity];  // "" when the syllable starts on its vowel
    char vowel[kPhonemeNameCapacity];      // a i u e o N; "" for kSoundLong and kSoundGeminate
    SyllableSound sound;
};

// The reading of the syllable text[0..size), size 2 or 4 bytes (as a
// SyllableRecord holds it). Hiragana and katakana read alike; a kana with a
// small kana joined reads as the pair where the pair has a sound of its own
// (きゃ kya, ファ fa, ティ ti), and as the kana alone otherwise (かぁ ka); a
// lone small kana reads as its full-size one. A syllable whose first
// character is not kana, ー, ゛ or ゜, and any size but 2 or 4, is
// kSoundUnread: songgen names such syllables on standard error.
SyllableReading ReadSyllable(const std::uint8_t* text, std::size_t size);

// Every phoneme name a reading, a closure or the labels can give ("cl",
// "sil" and all the readings' consonants and vowels), so that a voice can be
// checked for each of them before it sings.
extern const char* const kSungPhonemeNames[];
extern const std::size_t kSungPhonemeCount;

// Whether the consonant name is voiceless (k, s, t, h, f, p and their
// palatal forms, sh, ch, ts), which a voice trained on speech may voice
// between vowels.
bool IsVoicelessConsonant(const char* name);

// True when name (terminated) is one of kSungPhonemeNames.
bool IsSungPhoneme(const char* name);

#endif  // RANDOMSONG_VOICE_SYLLABLE_PHONEMES_H
