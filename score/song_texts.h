// The texts of a song, its MusicXML score and its UTAU sequence text, as
// files or as bytes in memory.
#ifndef RANDOMSONG_SCORE_SONG_TEXTS_H
#define RANDOMSONG_SCORE_SONG_TEXTS_H

#include <cstdint>

#include "score/track_reader.h"

// The MusicXML score or the UST of a complete song in a buffer of its own,
// which the caller releases with std::free; *size receives its length in
// bytes. Null when the song is not complete or no memory is left.
std::uint8_t* NewMusicXmlText(const SongScore& score, std::uint32_t* size);
std::uint8_t* NewUstText(const SongScore& score, std::uint32_t* size);

// Writes the MusicXML score or the UST to name through OpenOutputFile, whole or not
// at all. True when name holds the text now; otherwise the "death" box has
// been shown and an earlier file of that name keeps its content.
bool WriteMusicXmlFile(const char* name, const SongScore& score);
bool WriteUstFile(const char* name, const SongScore& score);

#endif  // RANDOMSONG_SCORE_SONG_TEXTS_H
