// The melody and rhythm of a song.
#ifndef RANDOMSONG_MUSIC_MELODY_H
#define RANDOMSONG_MUSIC_MELODY_H

#include <cstdint>

constexpr std::int32_t kNoteTicks = 60;   // an eighth note at 120 ticks per quarter
constexpr std::uint32_t kBarTicks = 480;  // a 4/4 bar
constexpr std::int32_t kExtraRestTicks = 480;
constexpr unsigned kPhrasesPerExtraRest = 3;

// Appends to trackBuffer one note with its lyric for each of the first 256
// records: pitches walk the scale of g_keyState one step at a time, phrases
// start on bar lines, and every third phrase end adds a bar of rest.
// Returns the event bytes written.
std::uint32_t ComposeMelody(const std::uint8_t* records, std::uint8_t* trackBuffer);

#endif  // RANDOMSONG_MUSIC_MELODY_H
