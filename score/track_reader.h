// The notes of a composed song, read back from the event bytes that went into
// its song file, so that a second rendering of the song can never disagree
// with the file about a pitch, an onset or a lyric.
#ifndef RANDOMSONG_SCORE_TRACK_READER_H
#define RANDOMSONG_SCORE_TRACK_READER_H

#include <cstdint>

#include "common/records.h"

// A lyric is at most 4 CP932 bytes, a syllable's text; its UTF-8 form needs
// room for each of them to become a 3-byte U+FFFD when it does not decode.
constexpr unsigned kLyricCp932Capacity = sizeof(SyllableRecord::text);
constexpr unsigned kLyricUtf8Capacity = 3 * kLyricCp932Capacity;

struct ScoreNote {
    std::uint8_t pitch;     // MIDI note number
    std::uint32_t onset;    // ticks from the start of the song
    std::uint32_t ticks;    // length; 60 for every note of a song
    bool phraseEnd;         // the last syllable before a newly drawn line
    std::uint8_t lyricSize; // bytes of lyric, 0 for none
    char lyric[kLyricUtf8Capacity];  // the syllable as UTF-8, not terminated
    std::uint8_t cp932Size; // bytes of cp932, 0 for none
    char cp932[kLyricCp932Capacity]; // the syllable as the song file holds it
};

struct SongScore {
    bool complete;                   // the track was read whole and in shape
    std::int8_t keyIndex;            // 0 to 11, the key the song was composed in
    std::uint32_t tempo;             // microseconds per quarter note
    std::uint32_t noteCount;         // notes read, up to 256
    ScoreNote notes[kSongSyllables]; // in order of onset
};

constexpr std::uint32_t kMicrosecondsPerMinute = 60000000;

// The tempo of score in microseconds per quarter note: the one read, or
// MIDI's 500000 (120 a minute) when it is 0.
std::uint32_t SongTempo(const SongScore& score);

// Reads the notes of a song from the size bytes of its song file, random.mid
// as this program writes it, composed in keyIndex, with records, which may
// be null, for the phrase ends (the file does not hold them). Every read is
// bounded by size. Returns false, with score->complete false, unless the
// bytes are a song in this program's encoding: a header chunk, then a track
// that sets the tempo and holds notes one after the other that never
// overlap, each of 60 ticks starting on the 60-tick grid, at most one lyric
// per note and at most 256 notes, up to its end of track or of the bytes.
bool ReadSongFile(const std::uint8_t* file, std::uint32_t size, const SyllableRecord* records,
                  std::int8_t keyIndex, SongScore* score);

// A SongObserver's onComposed that reads the song file just written, in
// the key of g_keyState, into the SongScore that context points to.
void CaptureSongScore(void* context, const std::uint8_t* records, const std::uint8_t* trackBuffer,
                      std::uint32_t eventBytes);

#endif  // RANDOMSONG_SCORE_TRACK_READER_H
