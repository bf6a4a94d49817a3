/*
 * Checks the path from a musical key to a finished song: the scale and its dialog labels, the
 * melody composed on that scale, and the text and MIDI files a generation leaves behind. The
 * composer takes its scale from the global g_keyState, so a test sets keyIndex and calls
 * BuildScale before composing, and SeedRandom fixes the random walk. Composed tracks are decoded
 * back into notes by ReadNotes, which the melody tests use on the bare track and the generation
 * tests use behind the file's header. Generation tests work on relative file names in a scratch
 * folder and compare files, dialog text, message boxes and the returned report with each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/random.h"
#include "common/records.h"
#include "music/generate.h"
#include "music/key_scale.h"
#include "music/melody.h"
#include "platform/headless_ui.h"
#include "shell/output_file.h"
#include "shell/resource.h"
#include "smf/smf_writer.h"
#include "source_rows.h"
#include "testkit.h"

namespace {

struct Note {
    int pitch;
    std::string lyric;  // CP932 bytes
    int rest;           // ticks after the note ends
};

// Reads one variable-length delta at *p, bounded by end.
int ReadDelta(const std::uint8_t** p, const std::uint8_t* end) {
    // Each byte carries seven bits, high group first, and a set top bit means another byte
    // follows. For 0x83 0x60 the value goes 3, then 3 * 128 + 96 = 480. With no bytes left the
    // result is 0.
    int value = 0;
    while (*p < end) {
        const std::uint8_t byte = *(*p)++;
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) break;
    }
    return value;
}

// The notes of a track laid out as note-on, lyric, note-off, each followed
// by its delta; stops at anything else.
std::vector<Note> ReadNotes(const std::uint8_t* p, const std::uint8_t* end) {
    std::vector<Note> notes;
    // Twelve bytes is the shortest note possible: two 3-byte note events, a 3-byte lyric header
    // with an empty lyric, and three 1-byte deltas. The loop tests for a note-on at full velocity,
    // so whatever follows the last note in the track ends the list without an error.
    while (end - p >= 12 && p[0] == 0x91 && p[2] == 127) {
        Note note;
        note.pitch = p[1];
        p += 3;
        EXPECT_EQ(ReadDelta(&p, end), 0);
        EXPECT_EQ(p[0], 0xFF);
        EXPECT_EQ(p[1], 0x05);
        const int length = p[2];
        note.lyric.assign(reinterpret_cast<const char*>(p + 3), static_cast<std::size_t>(length));
        p += 3 + length;
        // The sounding length of a note sits in the delta after its lyric, since the lyric shares
        // the onset of the note-on. The note ends with a second note-on of the same pitch at
        // velocity 0, not with a note-off event.
        EXPECT_EQ(ReadDelta(&p, end), 60);
        EXPECT_EQ(p[0], 0x91);
        EXPECT_EQ(p[1], note.pitch);
        EXPECT_EQ(p[2], 0);
        p += 3;
        // The delta after the note's end is the gap before the next note-on, which is 0 inside a
        // phrase.
        note.rest = ReadDelta(&p, end);
        notes.push_back(note);
    }
    return notes;
}

std::vector<Note> ReadSongNotes(const std::string& file) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    // Skips the fixed-size block before the first note. The end is that of the whole file, so
    // ReadNotes has to stop by itself at the closing events.
    return ReadNotes(bytes + kHeaderBlockSize, bytes + file.size());
}

// The key and its labels, shown in a dialog that keeps its texts.
class KeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog has to exist before ShowKeyName, which writes its labels into g_dialog.
        g_dialog = HeadlessCreateDialog();
        g_keyState.keyIndex = 0;
        BuildScale(0);
        ShowKeyName();
    }
    void TearDown() override {
        HeadlessDestroyDialog(g_dialog);
        // g_dialog is shared by the whole program, so it is cleared to keep a later test from
        // writing to the destroyed dialog.
        g_dialog = nullptr;
    }
};

}  // namespace

namespace {

// The dialog's labels of each key, from index 0 up, and its scale's size.
struct KeyCase {
    const char* name;
    // Each number is followed by a space, the last one too, which is how the label is built and
    // how the test joins the notes.
    const char* notes;
    // An index and not a count: 7 stands for eight notes. Ｅ has seven, because its next notes, 56
    // below and 76 above, fall outside the span of 57 to 75 that the table's scales keep to.
    int highestIndex;
};
const KeyCase kKeyCases[kKeyCount] = {
    {"Ｃ", "57 60 62 64 67 69 72 74 ", 7},   {"Ｄ♭", "58 61 63 65 68 70 73 75 ", 7},
    {"Ｄ", "57 59 62 64 66 69 71 74 ", 7},   {"Ｅ♭", "58 60 63 65 67 70 72 75 ", 7},
    {"Ｅ", "59 61 64 66 68 71 73 ", 6},      {"Ｆ", "57 60 62 65 67 69 72 74 ", 7},
    {"Ｆ♯", "58 61 63 66 68 70 73 75 ", 7},  {"Ｇ", "57 59 62 64 67 69 71 74 ", 7},
    {"Ａ♭", "58 60 63 65 68 70 72 75 ", 7},  {"Ａ", "57 59 61 64 66 69 71 73 ", 7},
    {"Ｂ♭", "58 60 62 65 67 70 72 74 ", 7},  {"Ｂ", "59 61 63 66 68 71 73 75 ", 7},
};

}  // namespace

TEST_F(KeyTest, ScalesOfAllKeys) {
    for (int k = 0; k < static_cast<int>(kKeyCount); ++k) {
        const KeyCase& c = kKeyCases[k];
        SCOPED_TRACE(c.name);
        g_keyState.keyIndex = static_cast<std::int8_t>(k);
        BuildScale(g_keyState.keyIndex);
        ShowKeyName();
        EXPECT_EQ(ControlText(g_dialog, IDC_KEY_NAME), Sjis(c.name));
        EXPECT_EQ(ControlText(g_dialog, IDC_SCALE_NOTES), c.notes);
        // Stops the test on a wrong index, since the loop below uses it as its bound into
        // scaleNotes.
        ASSERT_EQ(g_keyState.highestIndex, c.highestIndex);
        std::string notes;
        for (int d = 0; d <= g_keyState.highestIndex; ++d) {
            notes += std::to_string(g_keyState.scaleNotes[d]) + " ";
        }
        EXPECT_EQ(notes, c.notes);
    }
}

// The texts asked for alone, as the browser edition asks, are the labels'
// and leave the key, its scale and the labels as they were.
TEST_F(KeyTest, TextsOfAKeyLeaveTheKeyAlone) {
    // Ｅ is a telling start: its index and its shorter scale differ from the defaults that SetUp
    // puts in place, so a reset would show as well as a change.
    g_keyState.keyIndex = 4;
    BuildScale(g_keyState.keyIndex);
    ShowKeyName();
    const KeyState before = g_keyState;
    for (int k = 0; k < static_cast<int>(kKeyCount); ++k) {
        const KeyCase& c = kKeyCases[k];
        SCOPED_TRACE(c.name);
        const auto key = static_cast<std::int8_t>(k);
        EXPECT_EQ(KeyName(key), Sjis(c.name));
        char text[kScaleTextSize];
        // Filled with a non-zero byte, so that the string read back ends correctly only if
        // KeyScaleText writes its own terminator.
        std::memset(text, 'x', sizeof text);
        KeyScaleText(key, text);
        EXPECT_EQ(std::string(text), c.notes);
        std::uint8_t notes[kScaleCapacity] = {};
        EXPECT_EQ(ScaleNotes(key, 5, notes), c.highestIndex + 1);
    }
    EXPECT_EQ(std::memcmp(&g_keyState, &before, sizeof before), 0);
    EXPECT_EQ(ControlText(g_dialog, IDC_KEY_NAME), Sjis("Ｅ"));
    EXPECT_EQ(ControlText(g_dialog, IDC_SCALE_NOTES), kKeyCases[4].notes);
}

TEST_F(KeyTest, StepsWrapAroundTheTwelveKeys) {
    // From index 0 a step down must land on 11 and not on -1, and the step up from 11 must come
    // back to 0. The two full rounds of twelve then check that no step is skipped or repeated.
    StepKeyDown();
    EXPECT_EQ(ControlText(g_dialog, IDC_KEY_NAME), Sjis("Ｂ"));
    EXPECT_EQ(ControlText(g_dialog, IDC_SCALE_NOTES), "59 61 63 66 68 71 73 75 ");
    StepKeyUp();
    EXPECT_EQ(ControlText(g_dialog, IDC_KEY_NAME), Sjis("Ｃ"));
    for (unsigned i = 0; i < kKeyCount; ++i) StepKeyUp();
    EXPECT_EQ(g_keyState.keyIndex, 0);
    for (unsigned i = 0; i < kKeyCount; ++i) StepKeyDown();
    EXPECT_EQ(g_keyState.keyIndex, 0);
    EXPECT_EQ(ControlText(g_dialog, IDC_SCALE_NOTES), "57 60 62 64 67 69 72 74 ");
}

TEST_F(KeyTest, LabelsAreLeftAloneWithoutADialog) {
    HeadlessDestroyDialog(g_dialog);
    g_dialog = nullptr;
    StepKeyUp();  // must not crash, and still changes the key
    EXPECT_EQ(g_keyState.keyIndex, 1);
    // 58 is the lowest note of Ｄ♭, which shows that the step rebuilt the scale and did not merely
    // move the index.
    EXPECT_EQ(g_keyState.scaleNotes[0], 58);
}

TEST(MelodyTest, RestsAlignPhrasesToBarLines) {
    struct Case {
        const char* name;
        std::vector<int> phraseEnds;
        std::vector<std::pair<int, int>> rests;  // note index, rest after it
    };
    // A bar is 480 ticks, or eight notes of 60. Three syllables take 180, leaving 300 to the bar
    // line, and nine take 540, leaving 420 of the second bar. The third phrase gets a whole bar
    // more: 300 + 480 = 780, or 0 + 480 when it ends on the bar line itself.
    const std::vector<Case> cases = {
        {"no phrase ends", {}, {{0, 0}, {7, 0}, {8, 0}, {255, 0}}},
        {"three-syllable phrases", {2, 5, 8, 11}, {{2, 300}, {5, 300}, {8, 780}, {11, 300}, {3, 0}}},
        {"phrase ending on the bar line", {7, 15, 23}, {{7, 0}, {15, 0}, {23, 480}}},
        {"ninth note starts the next bar", {8}, {{8, 420}}},
        {"one-syllable phrases", {0, 1, 2, 3}, {{0, 420}, {1, 420}, {2, 900}, {3, 420}}},
    };
    g_keyState.keyIndex = 0;
    BuildScale(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> work = MakeWorkBuffer(c.phraseEnds);
        std::vector<std::uint8_t> track(kTrackBufferSize, 0);
        SeedRandom(7);
        const std::uint32_t total = ComposeMelody(work.data(), track.data());
        const std::vector<Note> notes = ReadNotes(track.data(), track.data() + total);
        // Asserted before the rests are looked up, because the cases index up to note 255.
        ASSERT_EQ(notes.size(), 256u);
        for (auto [index, rest] : c.rests) EXPECT_EQ(notes[index].rest, rest) << "note " << index;
    }
}

TEST(MelodyTest, PitchesWalkTheScaleOneStepAtATime) {
    std::vector<std::uint8_t> work = MakeWorkBuffer({3, 9, 10, 40});
    for (int k = 0; k < static_cast<int>(kKeyCount); ++k) {
        SCOPED_TRACE(k);
        g_keyState.keyIndex = static_cast<std::int8_t>(k);
        BuildScale(g_keyState.keyIndex);
        const std::vector<std::uint8_t> scale(g_keyState.scaleNotes,
                                              g_keyState.scaleNotes + g_keyState.highestIndex + 1);
        // Includes both ends of the 32-bit seed range.
        for (std::uint32_t seed : {0u, 1u, 4242u, 0xFFFFFFFFu}) {
            std::vector<std::uint8_t> track(kTrackBufferSize, 0);
            SeedRandom(seed);
            const std::uint32_t total = ComposeMelody(work.data(), track.data());
            const std::vector<Note> notes = ReadNotes(track.data(), track.data() + total);
            ASSERT_EQ(notes.size(), 256u);
            // The walk starts from the third scale note, which is 62 in Ｃ.
            EXPECT_EQ(notes[0].pitch, scale[2]);
            // -1 marks that there is no earlier note, so the first one is not compared.
            std::ptrdiff_t previous = -1;
            for (const Note& note : notes) {
                const auto at = std::find(scale.begin(), scale.end(), note.pitch);
                ASSERT_NE(at, scale.end()) << note.pitch;
                if (previous >= 0) {
                    // Distance is counted in scale positions and not in semitones: from 62 in Ｃ
                    // the next note is 60 or 64, and a repeated pitch fails too.
                    EXPECT_EQ(std::abs((at - scale.begin()) - previous), 1);
                }
                previous = at - scale.begin();
                EXPECT_EQ(note.lyric, "\x82\xA0");
            }
        }
    }
}

// A generation in a folder of its own with a dialog that keeps its texts.
class GenerateTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_keyState.keyIndex = 0;
        BuildScale(0);
        // These CP932 bytes spell 結果出力, the text MissingSourceShowsTheBoxAndTouchesNothing expects
        // to find unchanged.
        SetWindowTextA(GetDlgItem(g_dialog, IDC_RESULT), "\x8C\x8B\x89\xCA\x8F\x6F\x97\xCD");
    }
    static std::string Fixture(const char* name) {
        // Fixtures are reached through the source tree, as plain names resolve in the scratch
        // folder.
        return ReadBytes(SourcePath("tests/fixtures") / name);
    }
};

// The files are the fixtures byte for byte; the worked example's first notes
// are read back from the song in score_test.cpp (TrackReaderTest).
TEST_F(GenerateTest, WorkedExampleInC) {
    WriteBytes("source.txt", Fixture("example-source.txt"));
    const SongReport report = GenerateSongFromTick(1000, {}, nullptr);

    const std::string lyrics = ReadBytes("tmp.txt");
    EXPECT_EQ(lyrics, Fixture("example-c-1000.txt"));
    EXPECT_EQ(ReadBytes("random.mid"), Fixture("example-c-1000.mid"));
    EXPECT_EQ(ControlText(g_dialog, IDC_RESULT), lyrics);
    EXPECT_EQ(report.refusal, kSourceUsable);
    EXPECT_EQ(report.sourceSize, 24u);
    EXPECT_TRUE(report.lyricsWritten && report.songWritten);
    EXPECT_EQ(report.lyrics, lyrics);
}

TEST_F(GenerateTest, SameTickGivesTheSameSong) {
    WriteBytes("source.txt", ReadBytes(SourcePath("examples/source.txt")));
    GenerateSongFromTick(123456, {}, nullptr);
    const std::string lyrics = ReadBytes("tmp.txt");
    const std::string song = ReadBytes("random.mid");
    // A run with another tick comes between the two equal ones, so the repeat cannot match merely
    // because files were left alone, and state left by the earlier run must not leak into the
    // song.
    GenerateSongFromTick(123457, {}, nullptr);
    EXPECT_NE(ReadBytes("random.mid"), song);
    GenerateSongFromTick(123456, {}, nullptr);
    EXPECT_EQ(ReadBytes("tmp.txt"), lyrics);
    EXPECT_EQ(ReadBytes("random.mid"), song);
    EXPECT_EQ(ControlText(g_dialog, IDC_RESULT), lyrics);
}

TEST_F(GenerateTest, MissingSourceShowsTheBoxAndTouchesNothing) {
    WriteBytes("tmp.txt", "earlier lyrics");
    WriteBytes("random.mid", "earlier song");
    // Boxes are compared with a count taken just before, so those shown by earlier tests do not
    // matter.
    const unsigned boxes = HeadlessMessageBoxCount(nullptr);
    GenerateSong();
    EXPECT_EQ(HeadlessMessageBoxCount(nullptr), boxes + 1);
    EXPECT_STREQ(HeadlessLastCaption(), kSourceFailureCaption);
    EXPECT_EQ(ReadBytes("tmp.txt"), "earlier lyrics");
    EXPECT_EQ(ReadBytes("random.mid"), "earlier song");
    EXPECT_EQ(ControlText(g_dialog, IDC_RESULT), Sjis("結果出力"));
}

// Each edge source pressed once: a refused one shows the source-failure box
// and touches nothing; a taken one writes both files whole. The report says
// the same.
TEST_F(GenerateTest, EachSourceIsRefusedWithTheBoxOrWrittenWhole) {
    // Long filler makes a partly overwritten file, or an old tail left behind a shorter new one,
    // visible in the comparisons.
    const std::string earlierLyrics = "earlier lyrics\r\n" + std::string(3000, 'l');
    const std::string earlierSong = "earlier song" + std::string(5000, 's');
    for (const SourceRow& row : kSourceRows) {
        SCOPED_TRACE(row.name);
        // A fresh folder for each row keeps one row's source.txt from serving the next, which
        // matters for the row that has none.
        ScratchDir folder;
        // A null pointer means that no source file is written at all, unlike an empty one. The
        // explicit size keeps 0 bytes inside the source.
        if (row.bytes != nullptr) WriteBytes("source.txt", std::string(row.bytes, row.size));
        WriteBytes("tmp.txt", earlierLyrics);
        WriteBytes("random.mid", earlierSong);
        SetWindowTextA(GetDlgItem(g_dialog, IDC_RESULT), "earlier text");
        g_keyState.keyIndex = static_cast<std::int8_t>(row.key);
        BuildScale(g_keyState.keyIndex);
        const unsigned boxes = HeadlessMessageBoxCount(nullptr);
        const SongReport report = GenerateSongFromTick(row.tick, {}, nullptr);
        const std::string lyrics = ReadBytes("tmp.txt");
        const std::string song = ReadBytes("random.mid");
        EXPECT_EQ(report.refusal, row.refusal);
        EXPECT_EQ(report.sourceSize, row.size);
        // Checked for both outcomes: neither a refusal nor a finished write may leave a temporary
        // file.
        EXPECT_FALSE(std::filesystem::exists(std::string("tmp.txt") + kTempSuffix));
        EXPECT_FALSE(std::filesystem::exists(std::string("random.mid") + kTempSuffix));
        if (row.refusal != kSourceUsable) {
            EXPECT_EQ(HeadlessMessageBoxCount(nullptr), boxes + 1);
            EXPECT_STREQ(HeadlessLastCaption(), kSourceFailureCaption);
            EXPECT_FALSE(report.lyricsWritten || report.songWritten);
            EXPECT_STREQ(report.lyrics, "");
            EXPECT_EQ(lyrics, earlierLyrics);
            EXPECT_EQ(song, earlierSong);
            EXPECT_EQ(ControlText(g_dialog, IDC_RESULT), "earlier text");
            continue;
        }
        EXPECT_EQ(HeadlessMessageBoxCount(nullptr), boxes);
        EXPECT_TRUE(report.lyricsWritten && report.songWritten);
        EXPECT_EQ(ControlText(g_dialog, IDC_RESULT), report.lyrics);
        // A 0 byte in a syllable ends the text on screen, not in the file.
        if (lyrics.find('\0') == std::string::npos) {
            EXPECT_EQ(lyrics, report.lyrics);
        }
        EXPECT_EQ(SongFileFault(song), "");
        EXPECT_EQ(ReadSongNotes(song).size(), 256u);
    }
}
