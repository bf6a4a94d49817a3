// The song as a UTAU sequence text (UST), CP932 with every line ended by
// CR LF: [#VERSION], [#SETTING] with the tempo and the song's title, one
// numbered section per note and per rest in time order from [#0000], and
// [#TRACKEND] last. Lengths count 480 a quarter note, 4 for each tick of
// the song file, so the lengths before a note add up to 4 times its tick.
//
// The encoders write at dst and return the number of bytes written; with dst
// null they only count, so that EncodeUst(nullptr, ...) gives the size of
// the buffer that EncodeUst(buffer, ...) fills.
#ifndef RANDOMSONG_SCORE_UST_WRITER_H
#define RANDOMSONG_SCORE_UST_WRITER_H

#include <cstdint>

#include "score/track_reader.h"

constexpr std::uint32_t kUstPerTick = 4;  // 480 a quarter against the song file's 120
constexpr std::uint8_t kUstRestPitch = 60;  // the note number UTAU gives a rest

// [#VERSION] and its one line.
std::uint32_t PutUstVersion(std::uint8_t* dst);

// [#SETTING]: the tempo in quarter notes per minute with two decimals, one
// track, the song's title as the project's name, and the pitch curves of
// UTAU's second mode.
std::uint32_t PutUstSetting(std::uint8_t* dst, const SongScore& score);

// Section number (0 for [#0000]) for a note: its length, its syllable as the
// song file holds it (control characters as spaces), its note number and
// what UTAU gives a new note.
std::uint32_t PutUstNote(std::uint8_t* dst, std::uint32_t number, const ScoreNote& note);

// Section number for a rest of ticks of the song file: lyric R at note 60.
std::uint32_t PutUstRest(std::uint8_t* dst, std::uint32_t number, std::uint32_t ticks);

// [#TRACKEND], the file's last line.
std::uint32_t PutUstTrackEnd(std::uint8_t* dst);

// The whole text of a complete SongScore: a rest for each gap before a note,
// none after the last note.
std::uint32_t EncodeUst(std::uint8_t* dst, const SongScore& score);

#endif  // RANDOMSONG_SCORE_UST_WRITER_H
