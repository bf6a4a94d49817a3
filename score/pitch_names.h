// A scale's notes by name, as the key spells them in the score: the letter,
// a sharp or flat sign, the octave (C4 is middle C, note 60), for readers
// to whom the dialog's note numbers say nothing.
#ifndef RANDOMSONG_SCORE_PITCH_NAMES_H
#define RANDOMSONG_SCORE_PITCH_NAMES_H

#include <cstdint>

// The name of pitch (a MIDI note number) in keyIndex, UTF-8: "C4", "D♭4",
// "F♯4", spelled as SpellPitch spells the score's notes. Written at dst (or
// only counted with dst null, as the score's encoders do); returns the
// number of bytes, at most kPitchNameCapacity.
constexpr std::uint32_t kPitchNameCapacity = 6;  // a letter, a 3-byte sign, two digits
std::uint32_t PutPitchName(std::uint8_t* dst, std::uint8_t pitch, std::int8_t keyIndex);

// The names of keyIndex's scale (0 to 11), lowest first, each followed by a
// space as the dialog's numbers are ("A3 C4 D4 E4 G4 A4 C5 D5 "). Returns
// the number of bytes.
std::uint32_t PutScaleNames(std::uint8_t* dst, std::int8_t keyIndex);

#endif  // RANDOMSONG_SCORE_PITCH_NAMES_H
