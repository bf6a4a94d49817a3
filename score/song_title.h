// The song's title: the syllables of its first phrase, up to and with the
// first note that ends a phrase, or of all its notes when none does.
#ifndef RANDOMSONG_SCORE_SONG_TITLE_H
#define RANDOMSONG_SCORE_SONG_TITLE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "score/track_reader.h"

// The longest title in bytes: every syllable of a song, each of 4 bytes.
constexpr unsigned kSongTitleCapacity = kSongSyllables * kLyricCp932Capacity;

// size CP932 bytes with every control character (below 0x20, and 0x7F) as a
// space, so that the text stays one line of plain text. No trail byte of a
// CP932 character lies in that range, so no character is split. Written at
// dst, or only counted with dst null; returns size.
std::uint32_t PutPlainCp932(std::uint8_t* dst, const char* text, std::size_t size);

// The title's CP932 bytes, the syllables as PutPlainCp932 writes them, at
// dst or only counted; at most kSongTitleCapacity bytes.
std::uint32_t PutSongTitle(std::uint8_t* dst, const SongScore& score);

// The title as UTF-8 (an undecodable byte as U+FFFD).
std::string SongTitleUtf8(const SongScore& score);

#endif  // RANDOMSONG_SCORE_SONG_TITLE_H
