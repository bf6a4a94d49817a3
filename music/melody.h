// The melody and rhythm of a song.
#ifndef RANDOMSONG_MUSIC_MELODY_H
#define RANDOMSONG_MUSIC_MELODY_H

#include <cstdint>

#include "common/records.h"
#include "smf/smf_writer.h"

constexpr std::int32_t kNoteTicks = kTicksPerQuarter / 2;  // an eighth note
constexpr std::uint32_t kBarTicks = 4 * kTicksPerQuarter;  // a 4/4 bar
constexpr std::int32_t kExtraRestTicks = kBarTicks;
constexpr unsigned kPhrasesPerExtraRest = 3;

// The longest rest after a note: the rest of a bar and an extra one.
constexpr std::int32_t kLongestRestTicks = static_cast<std::int32_t>(kBarTicks) + kExtraRestTicks;

// The most bytes a note takes: its note-on, its lyric and its note-off
// followed by the rest.
constexpr std::uint32_t kMaxNoteBytes = NoteEventSize(0) +
                                        LyricEventSize(sizeof(SyllableRecord::text), kNoteTicks) +
                                        NoteEventSize(kLongestRestTicks);
constexpr std::uint32_t kMaxMelodyBytes = kSongSyllables * kMaxNoteBytes;  // 4352
static_assert(kLongestRestTicks <= kMaxDelta, "every rest has a delta time");
static_assert(kMaxMelodyBytes + kEndOfTrackSize <= kTrackBufferSize,
              "the track buffer holds any song and its end of track");

// Appends to trackBuffer one note with its lyric for each of the first 256
// records: pitches walk the scale of g_keyState one step at a time, phrases
// start on bar lines, and every third phrase end adds a bar of rest.
// Returns the event bytes written, at most kMaxMelodyBytes.
std::uint32_t ComposeMelody(const std::uint8_t* records, std::uint8_t* trackBuffer);

#endif  // RANDOMSONG_MUSIC_MELODY_H
