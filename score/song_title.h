// The song's title: the syllables of its first phrase, up to and with the
// first note that ends a phrase, or of all its notes when none does.
#ifndef RANDOMSONG_SCORE_SONG_TITLE_H
#define RANDOMSONG_SCORE_SONG_TITLE_H

#include <cstdint>
#include <string>

#include "score/track_reader.h"

// The longest title in bytes: every syllable of a song, each of 4 bytes.
constexpr unsigned kSongTitleCapacity = kSongSyllables * kLyricCp932Capacity;

// The title's CP932 bytes, the syllables as PutPlainCp932 writes them, at
// dst or only counted; at most kSongTitleCapacity bytes.
std::uint32_t PutSongTitle(std::uint8_t* dst, const SongScore& score);

// The title as UTF-8 (an undecodable byte as U+FFFD).
std::string SongTitleUtf8(const SongScore& score);

#endif  // RANDOMSONG_SCORE_SONG_TITLE_H
