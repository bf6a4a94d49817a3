// The byte layouts shared by the lyric and music code.
#ifndef RANDOMSONG_COMMON_RECORDS_H
#define RANDOMSONG_COMMON_RECORDS_H

#include <cstdint>

#include "common/source_limits.h"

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
constexpr unsigned kTextAreaSize = kSourceMaxSize;  // the largest accepted source, in bytes
constexpr unsigned kWorkBufferSize = kTextAreaOffset + kTextAreaSize;  // 17000 bytes
constexpr unsigned kTrackBufferSize = 10000;  // a song's events and end of track (see melody.h)

// The records at the start of a work buffer.
inline SyllableRecord* RecordsOf(std::uint8_t* workBuffer) {
    return reinterpret_cast<SyllableRecord*>(workBuffer);
}
inline const SyllableRecord* RecordsOf(const std::uint8_t* workBuffer) {
    return reinterpret_cast<const SyllableRecord*>(workBuffer);
}

// The bytes of rec's text to use: its length, which is 2 or 4 by
// construction, or 0 for a length that would read past the text.
inline std::uint8_t TextLength(const SyllableRecord& rec) {
    return rec.length <= sizeof rec.text ? rec.length : 0;
}

#endif  // RANDOMSONG_COMMON_RECORDS_H
