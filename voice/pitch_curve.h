// The pitch the voice sings at each frame: the natural log of F0 in hertz,
// from the notes of an utterance, with a short glide into each new note.
#ifndef RANDOMSONG_VOICE_PITCH_CURVE_H
#define RANDOMSONG_VOICE_PITCH_CURVE_H

#include <cstdint>

#include "score/track_reader.h"
#include "voice/utterance_timing.h"

// The default voice speaks an octave below a treble part, as a tenor sings it.
constexpr int kDefaultOctave = -1;
constexpr int kMinOctave = -3;
constexpr int kMaxOctave = 3;
constexpr std::int32_t kGlideFrames = 8;  // 40 ms, half of it before the onset

// The log F0 of MIDI note pitch sung octave octaves away from it.
double NoteLogF0(int pitch, int octave);

// Puts the log F0 of the frames u.begin to u.end at dst: each frame sings
// the last note of u whose onset it has reached (the first note before
// that), and a frame within kGlideFrames around an onset is on its way
// from the note before.
void PutPitchCurve(double* dst, const SongScore& score, const Utterance& u, int octave);

#endif  // RANDOMSONG_VOICE_PITCH_CURVE_H
