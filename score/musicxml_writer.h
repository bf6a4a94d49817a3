// The song as a MusicXML 3.1 partwise score in UTF-8: one voice part in the
// song's key, 4/4 and tempo, every note an eighth with its syllable as lyric,
// rests filling the gaps up to each bar line. Durations are in divisions of
// 120 per quarter note, the song file's ticks, so an onset in the score is
// its tick in the song file.
//
// The encoders write at dst and return the number of bytes written; with dst
// null they only count, so that EncodeMusicXml(nullptr, ...) gives the size of
// the buffer that EncodeMusicXml(buffer, ...) fills.
#ifndef RANDOMSONG_SCORE_MUSICXML_WRITER_H
#define RANDOMSONG_SCORE_MUSICXML_WRITER_H

#include <cstdint>
#include <string>

#include "music/key_scale.h"
#include "smf/smf_writer.h"
#include "score/track_reader.h"

constexpr std::int32_t kDivisionsPerQuarter = kTicksPerQuarter;  // the song file's ticks
constexpr std::uint8_t kSongProgram = 1;  // the song sets none: General MIDI's first, a piano

// A pitch as its key spells it: with flats in the keys whose signature has
// flats, else with sharps. step is 'A' to 'G', alter -1, 0 or 1, octave 4
// for middle C (60).
struct SpelledPitch {
    char step;
    std::int8_t alter;
    std::int32_t octave;
};
SpelledPitch SpellPitch(std::uint8_t pitch, std::int8_t keyIndex);

// The XML declaration and document type, the work and the title credit when
// title (UTF-8) is not empty, the part list with the part's instrument on the
// song's channel and program, and the part's start tag.
std::uint32_t PutScoreStart(std::uint8_t* dst, const std::string& title);

// <work> with title as its work title.
std::uint32_t PutWorkTitle(std::uint8_t* dst, const std::string& title);

// A credit of type title on page 1, centred at the top, which notation
// programs set above the first staff.
std::uint32_t PutTitleCredit(std::uint8_t* dst, const std::string& title);

// <measure number="number">.
std::uint32_t PutMeasureStart(std::uint8_t* dst, std::int32_t number);

// The first measure's attributes: divisions, the key's signature, 4/4, the
// treble clef; then the tempo in quarter notes per minute as a metronome
// mark and as the sound's tempo.
std::uint32_t PutAttributes(std::uint8_t* dst, std::int8_t keyIndex, std::int32_t quartersPerMinute);

// One note: its pitch spelled in the key, its length, a breath mark when it
// ends a phrase, and its lyric as a single syllable when it has one.
std::uint32_t PutNoteElement(std::uint8_t* dst, const ScoreNote& note, std::int8_t keyIndex);

// A rest of ticks: 480 a whole-measure rest, 240 a half, 120 a quarter, 60
// an eighth; any other length without a note type.
std::uint32_t PutRestElement(std::uint8_t* dst, std::uint32_t ticks);

// </measure>; the last measure of the score first gets a final bar line.
std::uint32_t PutMeasureEnd(std::uint8_t* dst, bool last);

// The end tags of the part and the score.
std::uint32_t PutScoreEnd(std::uint8_t* dst);

// The whole score of a complete SongScore, named by the song's title. The
// score ends at the first bar line after the last note; a song without notes
// is one measure of rest.
std::uint32_t EncodeMusicXml(std::uint8_t* dst, const SongScore& score);

#endif  // RANDOMSONG_SCORE_MUSICXML_WRITER_H
