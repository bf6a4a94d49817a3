// The song file: a Standard MIDI File, format 1, one track, 120 ticks per
// quarter note. Each event is followed by the delta time of the event after
// it, so every encoder writes its event and then that delta.
//
// The encoders write at dst and return the number of bytes written; the
// caller advances its cursor by that count and adds it to its total.
#ifndef RANDOMSONG_SMF_SMF_WRITER_H
#define RANDOMSONG_SMF_SMF_WRITER_H

#include <cstdint>

#include "platform/winapi.h"

// Note-on on MIDI channel 2 (channels counted from 1; the low nibble is 1).
// The song ends each note with a note-on of velocity 0, never a note-off.
constexpr std::uint8_t kNoteOnChannel2 = 0x91;
constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kMetaLyric = 0x05;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;

constexpr std::int32_t kMaxDelta = 16383;  // the largest delta of two bytes
constexpr std::uint16_t kTicksPerQuarter = 120;  // the header's division

// The song file's first bytes, as g_headerBlock holds them: the header chunk,
// then the track chunk's name and length and its first events.
constexpr unsigned kHeaderChunkSize = 14;                      // "MThd", length 6, 6 bytes
constexpr unsigned kTrackLengthOffset = kHeaderChunkSize + 4;  // after "MTrk": 18
constexpr unsigned kTrackStartOffset = kTrackLengthOffset + 4; // the track's first byte: 22
constexpr unsigned kTempoOffset = kTrackStartOffset + 1;       // after a delta of 0: 23
constexpr unsigned kTempoEventSize = 6;                        // FF 51 03 and 3 bytes
constexpr unsigned kHeaderBlockSize = kTempoOffset + kTempoEventSize + 1;  // and a delta: 30

// The song file's first bytes; the track length is patched for each song.
extern std::uint8_t g_headerBlock[kHeaderBlockSize];

// The bytes that each encoder below writes, for a buffer's worst case.
constexpr std::uint32_t DeltaSize(std::int32_t delta) {
    return delta <= 127 ? 1 : 2;
}
constexpr std::uint32_t NoteEventSize(std::int32_t delta) {
    return 3 + DeltaSize(delta);
}
constexpr std::uint32_t LyricEventSize(std::uint8_t length, std::int32_t delta) {
    return 3u + length + DeltaSize(delta);
}
constexpr std::uint32_t kEndOfTrackSize = 3;

// A delta time in ticks, 0 to kMaxDelta: one byte up to 127, else two.
// Returns DeltaSize(delta). A delta outside that range has no such form;
// it is a caller's error, which a debug build stops at.
std::uint32_t PutDelta(std::uint8_t* dst, std::int32_t delta);

// 91 note velocity, then the delta. NoteEventSize(delta): 4 or 5.
std::uint32_t PutNoteEvent(std::uint8_t* dst, std::uint8_t note, std::uint8_t velocity,
                           std::int32_t delta);

// FF 05 length text, then the delta. LyricEventSize(length, delta):
// length + 4 or length + 5.
std::uint32_t PutLyricEvent(std::uint8_t* dst, const std::uint8_t* text, std::uint8_t length,
                            std::int32_t delta);

// FF 2F 00. kEndOfTrackSize.
std::uint32_t PutEndOfTrack(std::uint8_t* dst);

// Appends the end of track after the eventBytes of trackBuffer, patches the
// track length into g_headerBlock, writes the header and the events to file,
// a handle from OpenOutputFile, and closes it with CloseOutputFile, which
// puts the file in place only when both writes were whole. trackBuffer must
// have room for kEndOfTrackSize more bytes. True when the file now holds
// the song, as CloseOutputFile says.
bool WriteSongFile(HANDLE file, std::uint8_t* trackBuffer, std::uint32_t eventBytes);

#endif  // RANDOMSONG_SMF_SMF_WRITER_H
