// The lyric text of a song: "tmp.txt" and the dialog's result box.
#ifndef RANDOMSONG_LYRICS_LYRIC_TEXT_H
#define RANDOMSONG_LYRICS_LYRIC_TEXT_H

#include <cstdint>

constexpr unsigned kLyricRowSyllables = 26;
constexpr unsigned kDisplayTextSize = 4096;  // holds 256 * 5 + 9 * 2 bytes and a NUL

// Writes the first 256 syllables of workBuffer's records to "tmp.txt", a "/"
// after each phrase end and CR LF after every 26th syllable, and shows the
// same text in IDC_RESULT. "tmp.txt" is replaced only when every piece was
// written; else it keeps its content and the "death" box is shown. The text
// is shown either way.
void WriteLyricText(const std::uint8_t* workBuffer);

#endif  // RANDOMSONG_LYRICS_LYRIC_TEXT_H
