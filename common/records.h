// The byte layouts shared by the lyric and music code.
#ifndef RANDOMSONG_COMMON_RECORDS_H
#define RANDOMSONG_COMMON_RECORDS_H

#include <cstdint>

// One syllable: 7 bytes, records back to back, record n at byte 7 * n.
struct SyllableRecord {
    std::uint8_t phraseEnd;  // 1 when the next syllable comes from a newly drawn line
    std::uint8_t length;     // bytes of text: 2, or 4 with a joined small kana
    std::uint8_t text[4];    // CP932 bytes of the syllable
    std::uint8_t zero;       // always 0
};
static_assert(sizeof(SyllableRecord) == 7, "records are 7 bytes back to back");

constexpr unsigned kRecordCount = 1000;       // records extracted per song
constexpr unsigned kSongSyllables = 256;      // records the song and the lyric text use
constexpr unsigned kRecordAreaSize = kRecordCount * sizeof(SyllableRecord);  // 7000 bytes
constexpr unsigned kTextAreaOffset = kRecordAreaSize;
constexpr unsigned kTextAreaSize = 10000;     // the largest accepted source, in bytes
constexpr unsigned kWorkBufferSize = kTextAreaOffset + kTextAreaSize;  // 17000 bytes
constexpr unsigned kTrackBufferSize = 10000;  // event bytes; a song needs at most 4355

// The records at the start of a work buffer.
inline SyllableRecord* RecordsOf(std::uint8_t* workBuffer) {
    return reinterpret_cast<SyllableRecord*>(workBuffer);
}

#endif  // RANDOMSONG_COMMON_RECORDS_H
