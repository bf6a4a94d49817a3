// The lyric text of a song: "tmp.txt" and the dialog's result box.
#ifndef RANDOMSONG_LYRICS_LYRIC_TEXT_H
#define RANDOMSONG_LYRICS_LYRIC_TEXT_H

#include <cstdint>

#include "common/records.h"

constexpr unsigned kLyricRowSyllables = 26;

// Bytes of the text shown in IDC_RESULT, NUL included: far more than the
// longest lyric text, 256 four-byte syllables each with a "/" and a CR LF
// between rows.
constexpr unsigned kDisplayTextSize = 4096;
constexpr unsigned kLongestLyricText =
    kSongSyllables * 5 + (kSongSyllables - 1) / kLyricRowSyllables * 2;  // 1298 bytes
static_assert(kLongestLyricText < kDisplayTextSize, "the display text is never cut");

// Writes the first 256 syllables of workBuffer's records to "tmp.txt", a "/"
// after each phrase end and CR LF after every 26th syllable, and shows the
// same text in IDC_RESULT; shown, kDisplayTextSize bytes, gets that text
// NUL-terminated. "tmp.txt" is replaced only when every piece was written;
// else it keeps its content and the "death" box is shown. The text is shown
// either way. True when "tmp.txt" now holds the text.
bool WriteLyricText(const std::uint8_t* workBuffer, char* shown);

#endif  // RANDOMSONG_LYRICS_LYRIC_TEXT_H
