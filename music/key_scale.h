// The keys, their major pentatonic scales within notes 57 to 75 and the
// texts of them that the dialog's two labels show; the current key, and the
// labels themselves.
#ifndef RANDOMSONG_MUSIC_KEY_SCALE_H
#define RANDOMSONG_MUSIC_KEY_SCALE_H

#include <cstdint>

#include "common/globals.h"

constexpr unsigned kKeyCount = 12;
constexpr unsigned kKeyNameSize = 6;
constexpr unsigned kKeyAsciiNameCount = 2;
constexpr std::uint8_t kScaleStepCount = 5;  // the pentatonic steps in a cycle, every caller's count
constexpr unsigned kScaleTextSize = 128;  // bytes of a scale text, NUL included; a key uses 25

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

// The notes of keyIndex's scale (0 to 11), rising, into notes, taking
// stepCount of the major pentatonic scale's 5 semitone steps (3 2 2 3 2 from
// the sixth degree) per cycle; returns how many (7 or 8 for all 5 steps, and
// never more than kScaleCapacity). Touches no program-wide state.
std::uint8_t ScaleNotes(std::int8_t keyIndex, std::uint8_t stepCount,
                        std::uint8_t (&notes)[kScaleCapacity]);

// The text IDC_SCALE_NOTES shows for count notes: each note number in
// decimal followed by a space ("57 60 62 64 67 69 72 74 "), NUL-terminated.
void FormatScale(const std::uint8_t* notes, std::uint8_t count, char (&text)[kScaleTextSize]);

// The texts of keyIndex (0 to 11) that the dialog shows, CP932: its name as
// in IDC_KEY_NAME ("Ｃ", "Ｄ♭"), NUL-terminated, and its whole scale as in
// IDC_SCALE_NOTES. Neither touches g_keyState or the dialog.
const char* KeyName(std::int8_t keyIndex);
void KeyScaleText(std::int8_t keyIndex, char (&text)[kScaleTextSize]);

// Rebuilds g_keyState's scale for keyIndex, the notes ScaleNotes gives for
// stepCount, and shows them in IDC_SCALE_NOTES. The one-argument form takes
// all 5 steps, as every caller does.
void BuildScale(std::int8_t keyIndex, std::uint8_t stepCount);
void BuildScale(std::int8_t keyIndex);

// Steps the key one semitone and refreshes both labels.
void StepKeyDown();
void StepKeyUp();

// Shows the name of g_keyState's key, KeyName's, in IDC_KEY_NAME.
void ShowKeyName();

#endif  // RANDOMSONG_MUSIC_KEY_SCALE_H
