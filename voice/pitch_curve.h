// The pitch the voice sings at each frame: the natural log of F0 in hertz,
// from the notes of an utterance, moving as a singer's does: a glide into
// each new note that starts before its onset, on a leap of kLeapSemitones
// or more a small preparation away from the change before it and an
// overshoot past the new note after it, and a fine fluctuation throughout.
// The fluctuation comes from a generator of the voice's own, seeded from
// the notes, so that the same song always sings the same curve.
#ifndef RANDOMSONG_VOICE_PITCH_CURVE_H
#define RANDOMSONG_VOICE_PITCH_CURVE_H

#include <cstdint>

#include "score/track_reader.h"
#include "voice/utterance_timing.h"

// The default voice speaks an octave below a treble part, as a tenor sings it.
constexpr int kDefaultOctave = -1;
constexpr int kMinOctave = -3;
constexpr int kMaxOctave = 3;
constexpr std::int32_t kGlideFrames = 24;      // 120 ms, 10 % to 90 % of the way in about 70 ms
constexpr std::int32_t kGlideLead = 12;        // frames of the glide before the onset
constexpr int kLeapSemitones = 3;              // the smallest leap with preparation and overshoot

// The log F0 of MIDI note pitch sung octave octaves away from it.
double NoteLogF0(int pitch, int octave);

// The seed of the song's pitch fluctuation: a hash of its notes' pitches,
// times and lyrics, all that random.mid holds of them.
std::uint32_t PitchSeed(const SongScore& score);

// Puts the log F0 of the frames u.begin to u.end at dst: each note's pitch
// from kGlideLead frames before its onset on, the glides, preparations,
// overshoots and the fluctuation (seeded from seed and u's first note)
// added in cents.
void PutPitchCurve(double* dst, const SongScore& score, const Utterance& u, int octave, std::uint32_t seed);

#endif  // RANDOMSONG_VOICE_PITCH_CURVE_H
