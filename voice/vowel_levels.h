// Every sung vowel heard: the voice, trained on speech, says some vowels
// far more softly than the rest (る's u before a pause, and vowels whose
// first formant lies under a high note's fundamental), and a singer would
// not. Each vowel or hold far under its utterance is lifted in the
// samples, by a gain that eases in and out over its first and last frame.
#ifndef RANDOMSONG_VOICE_VOWEL_LEVELS_H
#define RANDOMSONG_VOICE_VOWEL_LEVELS_H

#include <cstddef>
#include <cstdint>

// The most a vowel is lifted: 8 in amplitude, 18 dB. A vowel further
// under than that is one the voice cannot carry at that pitch.
constexpr double kMostVowelLift = 8.0;

// Lifts the sung labels of an utterance of frameCount frames in samples
// (frameCount * kVoiceFramePeriod of them, on the engine's scale): label i
// spans frames starts[i] to starts[i + 1] (the utterance's first is origin) and
// sings where voiced[i]; one whose mean power lies more than 5 dB under the
// mean of the sung labels' (1 dB for the last label before the closing
// sil) is raised to that bound, by at most kMostVowelLift. gains is room
// for frameCount + 1 values.
void EvenVowelLevels(double* samples, std::uint32_t frameCount, const std::int32_t* starts, std::int32_t origin,
                     const bool* voiced, std::size_t count, double* gains);

#endif  // RANDOMSONG_VOICE_VOWEL_LEVELS_H
