/*
 * Checks sizes, chunk names, the track length and the closing event in turn, and returns at the
 * first mismatch; the size test comes first because the later offsets rely on it.
 */
#include "tests/songcheck/song_file_fault.h"

#include <cstdint>

#include "smf/smf_writer.h"

std::string SongFileFault(const std::string& song) {
    if (song.size() < kHeaderBlockSize + kEndOfTrackSize) {
        return "shorter than a header and an end of track";
    }
    if (song.compare(0, 4, "MThd") != 0 || song.compare(kHeaderChunkSize, 4, "MTrk") != 0) {
        return "no chunks";
    }
    std::size_t length = 0;
    for (std::size_t i = kTrackLengthOffset; i < kTrackStartOffset; ++i) {
        // Big-endian; without the cast a signed char such as 0xAB would smear ones over the higher
        // bits.
        length = length << 8 | static_cast<std::uint8_t>(song[i]);
    }
    if (length != song.size() - kTrackStartOffset) return "length field " + std::to_string(length);
    if (song.compare(song.size() - kEndOfTrackSize, kEndOfTrackSize, "\xFF\x2F\x00", 3) != 0) {
        return "no end of track";
    }
    return "";
}
