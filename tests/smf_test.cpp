/*
 * Checks the song file's bytes at two levels: the encoders that put single events into a buffer,
 * and the writer that wraps a finished track in header and end of track. Each event carries the
 * delta time to the next one behind it, so the events join without gaps and the last delta serves
 * the end of track.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/records.h"
#include "shell/output_file.h"
#include "smf/smf_writer.h"
#include "testkit.h"

namespace {

std::string Hex(const std::uint8_t* bytes, std::uint32_t n) {
    std::string out;
    // Two digits, a space and the terminator fill it exactly.
    char two[4];
    for (std::uint32_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02X ", bytes[i]);
        out += two;
    }
    // Drops the trailing space; with n of 0 there is none, and pop_back on an empty string is
    // undefined.
    if (!out.empty()) out.pop_back();
    return out;
}

}  // namespace

TEST(SmfEncoderTest, DeltaTimes) {
    struct Case {
        std::int32_t delta;
        const char* bytes;
    };
    // Seven bits a byte, high group first, with the top bit set on all but the last: 300 is 2 *
    // 128 + 44, hence 82 2C. 127 and 16383 are the largest values for one and two bytes.
    const Case cases[] = {{0, "00"},     {60, "3C"},    {127, "7F"},    {128, "81 00"},
                          {300, "82 2C"}, {480, "83 60"}, {780, "86 0C"}, {900, "87 04"},
                          {960, "87 40"}, {16383, "FF 7F"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        std::uint8_t out[4] = {};
        const std::uint32_t n = PutDelta(out, c.delta);
        EXPECT_EQ(Hex(out, n), c.bytes);
    }
}

TEST(SmfEncoderTest, EventsWriteTheirBytesAndCount) {
    std::uint8_t out[16] = {};
    EXPECT_EQ(Hex(out, PutNoteEvent(out, 62, 127, 0)), "91 3E 7F 00");
    // A note-on with velocity 0 ends the note.
    EXPECT_EQ(Hex(out, PutNoteEvent(out, 62, 0, 300)), "91 3E 00 82 2C");
    const std::uint8_t a[] = {0x82, 0xA0};
    EXPECT_EQ(Hex(out, PutLyricEvent(out, a, 2, 60)), "FF 05 02 82 A0 3C");
    const std::uint8_t kyo[] = {0x82, 0xAB, 0x82, 0xE5};
    EXPECT_EQ(Hex(out, PutLyricEvent(out, kyo, 4, 480)), "FF 05 04 82 AB 82 E5 83 60");
    EXPECT_EQ(Hex(out, PutEndOfTrack(out)), "FF 2F 00");
}

// 256 notes of あ without phrase ends, laid out as the composer lays them.
TEST(SmfWriterTest, FileIsHeaderEventsAndEndOfTrack) {
    ScratchDir dir;
    std::vector<std::uint8_t> track(kTrackBufferSize, 0);
    const std::uint8_t a[] = {0x82, 0xA0};
    std::uint32_t total = 0;
    for (int i = 0; i < 256; ++i) {
        total += PutNoteEvent(&track[total], 60, 127, 0);
        total += PutLyricEvent(&track[total], a, 2, 60);
        total += PutNoteEvent(&track[total], 60, 0, 0);
    }
    // A note on takes 4 bytes, the lyric 6 and the note off 4.
    ASSERT_EQ(total, 256u * 14u);
    WriteSongFile(OpenOutputFile("random.mid"), track.data(), total);

    const std::string file = ReadBytes("random.mid");
    ASSERT_EQ(file.size(), kHeaderBlockSize + total + kEndOfTrackSize);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    // The length 0E 0B is 3595: 8 bytes of tempo with the deltas around it, 3584 of events and 3
    // of end of track.
    EXPECT_EQ(Hex(bytes, kHeaderBlockSize),
              "4D 54 68 64 00 00 00 06 00 01 00 01 00 78 4D 54 72 6B 00 00 0E 0B "
              "00 FF 51 03 06 FD 1F 00");
    EXPECT_EQ(Hex(bytes + file.size() - 7, 7), "91 3C 00 00 FF 2F 00");
    EXPECT_EQ(std::memcmp(bytes + kHeaderBlockSize, track.data(), total), 0);
}

TEST(SmfWriterTest, LengthFieldIsRewrittenForEachSong) {
    ScratchDir dir;
    std::vector<std::uint8_t> track(kTrackBufferSize, 0);
    WriteSongFile(OpenOutputFile("long.mid"), track.data(), 4000);
    WriteSongFile(OpenOutputFile("short.mid"), track.data(), 10);
    // 4000 + 11 is 0x0FAB and 10 + 11 is 0x15. The explicit count of 4 keeps the zero bytes in the
    // strings.
    EXPECT_EQ(ReadBytes("long.mid").substr(kTrackLengthOffset, 4), std::string("\x00\x00\x0F\xAB", 4));
    EXPECT_EQ(ReadBytes("short.mid").substr(kTrackLengthOffset, 4), std::string("\x00\x00\x00\x15", 4));
}
