// The current key, its major pentatonic scale within notes 57 to 75, and the
// two dialog labels that show them.
#ifndef RANDOMSONG_MUSIC_KEY_SCALE_H
#define RANDOMSONG_MUSIC_KEY_SCALE_H

#include <cstdint>

constexpr unsigned kKeyCount = 12;
constexpr unsigned kKeyNameSize = 6;
constexpr unsigned kKeyAsciiNameCount = 2;

// One key, a semitone above the one before it from C at index 0.
struct KeyInfo {
    char name[kKeyNameSize];  // NUL-padded CP932, as the dialog shows it: "Ｃ", "Ｄ♭"
    std::int8_t fifths;       // sharps (positive) or flats (negative) in its signature
    const char* asciiNames[kKeyAsciiNameCount];  // what songgen --key accepts; null past the last
};

inline constexpr KeyInfo kKeys[kKeyCount] = {
    {"\x82\x62", 0, {"C", nullptr}},         // Ｃ
    {"\x82\x63\x81\xF3", -5, {"Db", "C#"}},  // Ｄ♭
    {"\x82\x63", 2, {"D", nullptr}},         // Ｄ
    {"\x82\x64\x81\xF3", -3, {"Eb", "D#"}},  // Ｅ♭
    {"\x82\x64", 4, {"E", nullptr}},         // Ｅ
    {"\x82\x65", -1, {"F", nullptr}},        // Ｆ
    {"\x82\x65\x81\xF2", 6, {"F#", "Gb"}},   // Ｆ♯
    {"\x82\x66", 1, {"G", nullptr}},         // Ｇ
    {"\x82\x60\x81\xF3", -4, {"Ab", "G#"}},  // Ａ♭
    {"\x82\x60", 3, {"A", nullptr}},         // Ａ
    {"\x82\x61\x81\xF3", -2, {"Bb", "A#"}},  // Ｂ♭
    {"\x82\x61", 5, {"B", nullptr}},         // Ｂ
};

// Rebuilds g_keyState's scale for keyIndex, taking stepCount of the major
// pentatonic scale's 5 semitone steps (3 2 2 3 2 from the sixth degree) per
// cycle, and shows the notes in IDC_SCALE_NOTES. The one-argument form
// takes all 5, as every caller does.
void BuildScale(std::int8_t keyIndex, std::uint8_t stepCount);
void BuildScale(std::int8_t keyIndex);

// Steps the key one semitone and refreshes both labels.
void StepKeyDown();
void StepKeyUp();

// Shows the name of g_keyState's key in IDC_KEY_NAME.
void ShowKeyName();

#endif  // RANDOMSONG_MUSIC_KEY_SCALE_H
