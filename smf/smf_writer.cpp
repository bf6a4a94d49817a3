/*
 * Encodes a song's events as MIDI bytes and writes them behind a header block shared by all songs.
 * Notes and lyrics go into the caller's buffer, each ending with the delta ahead of the next
 * event; the header block supplies the first delta. WriteSongFile comes last, since it ends the
 * track and needs its final size.
 */
#include "smf/smf_writer.h"

#include <cassert>
#include <cstring>

#include "common/globals.h"
#include "shell/output_file.h"

std::uint8_t g_headerBlock[kHeaderBlockSize] = {
    0x4D, 0x54, 0x68, 0x64,                          // "MThd"
    0x00, 0x00, 0x00, 0x06,                          // header chunk length
    0x00, 0x01,                                      // format 1
    0x00, 0x01,                                      // one track
    kTicksPerQuarter >> 8, kTicksPerQuarter & 0xFF,  // ticks per quarter note
    0x4D, 0x54, 0x72, 0x6B,                          // "MTrk"
    0x00, 0x00, 0x00, 0x00,                          // track length, patched before each write
    0x00,                                            // delta 0
    0xFF, 0x51, 0x03, 0x06, 0xFD, 0x1F,              // tempo: 458015 microseconds per quarter note
    0x00,                                            // delta 0 ahead of the first note
};

std::uint32_t PutDelta(std::uint8_t* dst, std::int32_t delta) {
    assert(delta >= 0 && delta <= kMaxDelta);
    if (delta <= 127) {
        dst[0] = static_cast<std::uint8_t>(delta);
        return 1;
    }
    // High seven bits first, the top bit saying that another byte follows: 200 becomes 81 48 in
    // hex.
    dst[0] = static_cast<std::uint8_t>((delta >> 7) | 0x80);
    dst[1] = static_cast<std::uint8_t>(delta & 0x7F);
    return 2;
}

std::uint32_t PutNoteEvent(std::uint8_t* dst, std::uint8_t note, std::uint8_t velocity,
                           std::int32_t delta) {
    dst[0] = kNoteOnChannel2;
    dst[1] = note;
    dst[2] = velocity;
    return 3 + PutDelta(dst + 3, delta);
}

// The length goes out as a single byte, so text must stay within 127 bytes: a set top bit would
// announce a second length byte.
std::uint32_t PutLyricEvent(std::uint8_t* dst, const std::uint8_t* text, std::uint8_t length,
                            std::int32_t delta) {
    dst[0] = kMetaEvent;
    dst[1] = kMetaLyric;
    dst[2] = length;
    std::memcpy(dst + 3, text, length);
    return 3u + length + PutDelta(dst + 3 + length, delta);
}

std::uint32_t PutEndOfTrack(std::uint8_t* dst) {
    dst[0] = kMetaEvent;
    dst[1] = kMetaEndOfTrack;
    dst[2] = 0x00;
    return 3;
}

bool WriteSongFile(HANDLE file, std::uint8_t* trackBuffer, std::uint32_t eventBytes) {
    eventBytes += PutEndOfTrack(trackBuffer + eventBytes);
    // The track also includes the header block's last 8 bytes, from offset 22 on: 4 event bytes
    // give 4 + 3 + 8 = 15.
    const std::uint32_t trackLength = eventBytes + (kHeaderBlockSize - kTrackStartOffset);
    // A track never reaches 65536 bytes, so the high half stays 0.
    g_headerBlock[kTrackLengthOffset + 2] = static_cast<std::uint8_t>(trackLength >> 8);
    g_headerBlock[kTrackLengthOffset + 3] = static_cast<std::uint8_t>(trackLength);
    DWORD written = 0;
    bool ok = WriteFile(file, g_headerBlock, kHeaderBlockSize, &written, nullptr) &&
              written == kHeaderBlockSize;
    // A failed header write skips the events, yet the handle is still closed below.
    ok = ok && WriteFile(file, trackBuffer, eventBytes, &written, nullptr) && written == eventBytes;
    return CloseOutputFile(file, ok);
}
