// Cutting "source.txt" into the song's syllables.
#ifndef RANDOMSONG_LYRICS_SYLLABLES_H
#define RANDOMSONG_LYRICS_SYLLABLES_H

#include <cstdint>

#include "common/source_limits.h"

struct LeftOutSink;

constexpr unsigned kMaxLineStarts = kMaxDrawnLines + 1;  // the text's start and a line per CR
constexpr unsigned kRecentLineCount = 5;

// True when the two bytes at p are one of the small kana (ぁ, ゃ, ァ, ャ and
// the like) that join the character before them into one syllable.
bool IsSmallKana(const std::uint8_t* p);

// Loads "source.txt" into the text area of workBuffer (whose record area the
// caller zeroed) and fills its 1000 records, drawing lines from the random
// generator; what the source's conversion leaves out is told to leftOut,
// which may be null. False when the source is missing or unusable, with the
// reason in g_sourceRefusal; then no record has been written.
bool ExtractSyllables(std::uint8_t* workBuffer, const LeftOutSink* leftOut);

// Cuts text[0..size) into the 1000 records, as ExtractSyllables does once the
// file is loaded. False, with g_sourceRefusal set, when the text has no line
// end or its lines can never change; records may then be partly written.
bool CutSyllables(const std::uint8_t* text, std::uint32_t size, std::uint8_t* records);

#endif  // RANDOMSONG_LYRICS_SYLLABLES_H
