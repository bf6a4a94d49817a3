// The current key, its major pentatonic scale within notes 57 to 75, and the
// two dialog labels that show them.
#ifndef RANDOMSONG_MUSIC_KEY_SCALE_H
#define RANDOMSONG_MUSIC_KEY_SCALE_H

#include <cstdint>

constexpr unsigned kKeyCount = 12;
constexpr unsigned kKeyNameSize = 6;

// NUL-padded CP932 names of the keys, index 0 being "Ｃ".
extern const char kKeyNames[kKeyCount][kKeyNameSize];

// Semitone steps of the scale, used in a cycle.
constexpr std::uint8_t kScaleStepCount = 5;
extern const std::uint8_t kPentatonicSteps[kScaleStepCount];

// Rebuilds g_keyState's scale for keyIndex, taking stepCount entries of
// kPentatonicSteps per cycle (every caller takes them all), and shows the
// notes in IDC_SCALE_NOTES.
void BuildScale(std::int8_t keyIndex, std::uint8_t stepCount = kScaleStepCount);

// Steps the key one semitone and refreshes both labels.
void StepKeyDown();
void StepKeyUp();

// Shows kKeyNames[g_keyState.keyIndex] in IDC_KEY_NAME.
void ShowKeyName();

#endif  // RANDOMSONG_MUSIC_KEY_SCALE_H
