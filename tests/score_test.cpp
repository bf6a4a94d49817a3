/*
 * Checks how a song becomes text and is read back, from escaping and pitch names up to whole
 * MusicXML and UST files. Encoders run through Encoded, which measures with a null buffer, writes,
 * and compares the two counts, so that tests can compare plain strings. Scores are built by
 * MakeNote, parsed by Read from a TrackBuilder's bytes, or captured by ComposeExample during
 * generation. ComposeExample sets global key state and writes into the current directory, so its
 * callers keep a ScratchDir alive meanwhile. At 120 ticks a quarter, a note of 60 is an eighth and
 * a bar is 480.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "common/globals.h"
#include "music/generate.h"
#include "music/key_scale.h"
#include "platform/headless_ui.h"
#include "score/musicxml_writer.h"
#include "score/pitch_names.h"
#include "score/song_texts.h"
#include "score/song_title.h"
#include "score/text_put.h"
#include "score/track_reader.h"
#include "score/ust_writer.h"
#include "score/xml_text.h"
#include "smf/smf_writer.h"
#include "testkit.h"

namespace {

// The size goes along so that a zero byte stays in the string instead of ending it.
std::string Text(const std::uint8_t* bytes, std::uint32_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// Writes with an encoder, after checking that measuring gives the same count.
template <typename Put>
std::string Encoded(Put put) {
    // The null call measures, and the buffer gets one byte more, filled with 0xEE. If put counts
    // 12 bytes, out has 13 and out[12] must still be 0xEE after writing.
    std::vector<std::uint8_t> out(put(nullptr) + 1, 0xEE);
    const std::uint32_t n = put(out.data());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_EQ(n + 1, out.size());
    EXPECT_EQ(out[n], 0xEE) << "wrote past its count";
    return Text(out.data(), n);
}

// A track in the song file's encoding, built with its encoders.
struct TrackBuilder {
    // The buffer does not grow: the three methods write at size and move it on, so a track has to
    // stay within these 256 bytes.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(256);
    std::uint32_t size = 0;
    // The delta comes after its event and is the time to the next one: Note(60, 127, 60) then
    // Note(60, 0, 0) is one note of 60 ticks, ended by velocity 0.
    void Note(std::uint8_t pitch, std::uint8_t velocity, std::int32_t delta) {
        size += PutNoteEvent(bytes.data() + size, pitch, velocity, delta);
    }
    void Lyric(const std::string& cp932, std::int32_t delta) {
        size += PutLyricEvent(bytes.data() + size, reinterpret_cast<const std::uint8_t*>(cp932.data()),
                              static_cast<std::uint8_t>(cp932.size()), delta);
    }
    // Bypasses the encoders, for events of another kind and events that break off in the middle.
    void Raw(std::initializer_list<std::uint8_t> raw) {
        for (std::uint8_t b : raw) bytes[size++] = b;
    }
};

// Reads the track as the song file that the writer's header block starts.
bool Read(const TrackBuilder& track, SongScore* score) {
    // The header block is copied as it stands, whatever the track's length. Only the first size
    // bytes of the builder follow it, so the zeros after them are not read as events.
    std::vector<std::uint8_t> file(g_headerBlock, g_headerBlock + kHeaderBlockSize);
    file.insert(file.end(), track.bytes.begin(), track.bytes.begin() + track.size);
    return ReadSongFile(file.data(), static_cast<std::uint32_t>(file.size()), nullptr, 0, score);
}

// The score's notes and rests in order, one word each ("n60", "r120", "R480"
// for a whole-measure rest) and "|" at each new measure.
std::string Outline(const std::string& xml) {
    std::string out;
    // The ++at steps past the bracket just handled; without it the search would find the same tag
    // forever.
    for (std::size_t at = 0; (at = xml.find('<', at)) != std::string::npos; ++at) {
        // At the first measure out is still empty, so no bar mark leads the outline.
        if (xml.compare(at, 9, "<measure ") == 0 && !out.empty()) out += "| ";
        if (xml.compare(at, 7, "<pitch>") == 0) out += "n";
        if (xml.compare(at, 7, "<rest/>") == 0) out += "r";
        if (xml.compare(at, 6, "<rest ") == 0) out += "R";
        // MusicXML puts a note's pitch or rest before its duration, so the letter is already in
        // out when the number joins it. atoi stops at the bracket of the closing tag.
        if (xml.compare(at, 10, "<duration>") == 0) {
            out += std::to_string(std::atoi(xml.c_str() + at + 10)) + " ";
        }
    }
    return out;
}

// A note as the reader gives it, with the syllable cp932 (raw bytes) or, when
// that is empty, lyric's CP932 form.
ScoreNote MakeNote(std::uint8_t pitch, std::uint32_t onset, const std::string& lyric, bool phraseEnd,
                   const std::string& cp932 = "") {
    ScoreNote note = {};
    note.pitch = pitch;
    note.onset = onset;
    note.ticks = 60;
    note.phraseEnd = phraseEnd;
    // Sizes, not an ending zero, say where a syllable stops. きょ takes 6 bytes as UTF-8 in lyric
    // and 4 in cp932, and both have to fit the note's arrays.
    note.lyricSize = static_cast<std::uint8_t>(lyric.size());
    std::copy(lyric.begin(), lyric.end(), note.lyric);
    // Given bytes win over the lyric's own form, which lets a test put control characters into a
    // syllable whose lyric is empty.
    const std::string bytes = cp932.empty() ? Sjis(lyric) : cp932;
    note.cp932Size = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), note.cp932);
    return note;
}

// Composes the example source's song at tick 1000 in key, in the current
// directory, into score as it is captured while composed.
void ComposeExample(std::int8_t key, SongScore* score) {
    WriteBytes("source.txt", ReadBytes(SourcePath("tests/fixtures/example-source.txt")));
    // GenerateSongFromTick takes no key, so the key index and the scale are set first; otherwise
    // what an earlier test left there would decide the notes.
    g_keyState.keyIndex = key;
    BuildScale(key, 5);
    // The observer fills score during this call, and the same run leaves random.mid in the current
    // directory for the test that reads it back.
    GenerateSongFromTick(1000, SongObserver{CaptureSongScore, score}, nullptr);
}

}  // namespace

TEST(XmlTextTest, EscapesMarkupAndControlCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::string xml;
    };
    // The control character row gives its length, 3, because the literal holds a zero byte. XML
    // 1.0 has no way to write 0x01, 0x00 or 0x1F, so each turns into EF BF BD, the replacement
    // character U+FFFD, while tab, line feed and carriage return survive as references.
    const Case cases[] = {
        {"plain", "abc", "abc"},
        {"markup", "a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&apos;"},
        {"kana stay as they are", "きょ", "きょ"},
        {"white space as references", "a\tb\nc\r", "a&#9;b&#10;c&#13;"},
        {"control characters", std::string("\x01x\x00", 3) + "\x1F", "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encoded([&](std::uint8_t* d) { return PutXmlEscaped(d, c.text.data(), c.text.size()); }),
                  c.xml);
    }
    // Zero must still give one digit, and INT_MIN has no positive counterpart in 32 bits, so an
    // encoder cannot simply negate it.
    for (std::int32_t value : {0, 7, -5, 131, 458015, INT_MIN}) {
        EXPECT_EQ(Encoded([&](std::uint8_t* d) { return PutDecimal(d, value); }), std::to_string(value));
    }
}

TEST(MusicXmlWriterTest, PitchesSpelledInTheKey) {
    struct Case {
        std::uint8_t pitch;
        std::int8_t key;
        SpelledPitch spelled;
    };
    // A row holds when the step's pitch in octave 4 or another, plus alter, gives the MIDI number,
    // with C4 as 60. Pitch 61 shows why the key matters: it is D flat (62 - 1) in key 1 but C
    // sharp (60 + 1) in key 9.
    const Case cases[] = {
        {60, 0, {'C', 0, 4}},  {57, 0, {'A', 0, 3}},  {61, 1, {'D', -1, 4}}, {66, 2, {'F', 1, 4}},
        {63, 3, {'E', -1, 4}}, {68, 4, {'G', 1, 4}},  {70, 5, {'B', -1, 4}}, {58, 6, {'A', 1, 3}},
        {73, 6, {'C', 1, 5}},  {66, 7, {'F', 1, 4}},  {68, 8, {'A', -1, 4}}, {61, 9, {'C', 1, 4}},
        {70, 10, {'B', -1, 4}}, {75, 11, {'D', 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pitch) + " in key " + std::to_string(c.key));
        const SpelledPitch s = SpellPitch(c.pitch, c.key);
        EXPECT_EQ(s.step, c.spelled.step);
        EXPECT_EQ(s.alter, c.spelled.alter);
        EXPECT_EQ(s.octave, c.spelled.octave);
    }
}

// The names follow the score's spelling and the dialog's numbers one for
// one: the same count of names as of numbers, a space after each.
TEST(PitchNamesTest, ScaleNamedAsTheScoreSpellsIt) {
    struct Case {
        std::int8_t key;
        const char* names;
    };
    // Keys differ in how many notes they have: key 4 gives seven names where the other rows give
    // eight. The flat and sharp signs are several bytes each in UTF-8, so byte counts say nothing
    // about the number of notes.
    const Case cases[] = {
        {0, "A3 C4 D4 E4 G4 A4 C5 D5 "},
        {1, "B♭3 D♭4 E♭4 F4 A♭4 B♭4 D♭5 E♭5 "},
        {4, "B3 C♯4 E4 F♯4 G♯4 B4 C♯5 "},
        {6, "A♯3 C♯4 D♯4 F♯4 G♯4 A♯4 C♯5 D♯5 "},
        {11, "B3 C♯4 D♯4 F♯4 G♯4 B4 C♯5 D♯5 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key));
        EXPECT_EQ(Encoded([&](std::uint8_t* d) { return PutScaleNames(d, c.key); }), c.names);
    }
    // This loop covers the keys that have no row above, by comparing counts instead of names.
    for (std::int8_t key = 0; key < static_cast<std::int8_t>(kKeyCount); ++key) {
        char numbers[kScaleTextSize];
        KeyScaleText(key, numbers);
        const std::string names = Encoded([&](std::uint8_t* d) { return PutScaleNames(d, key); });
        // One space follows each name or number, so counting spaces counts notes.
        EXPECT_EQ(std::count(names.begin(), names.end(), ' '), std::count(numbers, numbers + std::strlen(numbers), ' '))
            << "key " << int{key};
        // The lowest and the highest note, the sign widest and the octave longest, fit the capacity.
        for (const std::uint8_t pitch : std::initializer_list<std::uint8_t>{0, 1, 127}) EXPECT_LE(PutPitchName(nullptr, pitch, key), kPitchNameCapacity);
    }
}

// Rests fill each gap up to the bar line in values that start on their own
// beat, a silent bar is one whole-measure rest, and the last bar is filled.
TEST(MusicXmlWriterTest, RestsFillTheBars) {
    SongScore score = {};
    score.complete = true;
    score.keyIndex = 6;
    score.tempo = 458015;
    // The first bar has notes up to tick 120, then rests of 120 and 240 to reach 480. The bar from
    // 480 is silent. The third starts at 960, so the note at 1020 needs a rest of 60 before it and
    // rests of 120 and 240 after it.
    score.notes[0] = MakeNote(66, 0, "さ", false);
    score.notes[1] = MakeNote(68, 60, "ら", true);
    score.notes[2] = MakeNote(70, 1020, "a&b", true);
    score.noteCount = 3;
    const std::string xml = Encoded([&](std::uint8_t* d) { return EncodeMusicXml(d, score); });
    EXPECT_EQ(Outline(xml), "n60 n60 r120 r240 | R480 | r60 n60 r120 r240 ");
    EXPECT_NE(xml.find("<fifths>6</fifths>"), std::string::npos);
    // The tempo is in microseconds a quarter: 60000000 / 458015 is 131.00008, shown as 131.
    EXPECT_NE(xml.find("<per-minute>131</per-minute>"), std::string::npos);
    EXPECT_NE(xml.find("<sound tempo=\"131\"/>"), std::string::npos);
    // Pitch 70 is A sharp here rather than B flat, because key 6 is written with six sharps.
    EXPECT_NE(xml.find("<step>A</step><alter>1</alter><octave>4</octave>"), std::string::npos);
    EXPECT_NE(xml.find("<text>a&amp;b</text>"), std::string::npos);
    // Searching from both ends stops at the same place, so there is no second closing bar line.
    EXPECT_EQ(xml.find("light-heavy"), xml.rfind("light-heavy"));
    // The two closing lines are 10 and 18 bytes long, together 28, and nothing may follow them.
    EXPECT_EQ(xml.substr(xml.size() - 28), "  </part>\n</score-partwise>\n");

    // The old notes stay in the array, so noteCount alone decides what is written. An empty song
    // still gets one bar with a whole-measure rest.
    score.noteCount = 0;
    EXPECT_EQ(Outline(Encoded([&](std::uint8_t* d) { return EncodeMusicXml(d, score); })), "R480 ");
}

// The title is the first phrase, or every note without a phrase end; a
// control byte of a syllable becomes a space; the score escapes it once.
TEST(SongTitleTest, FirstPhraseAsPlainText) {
    struct Case {
        const char* name;
        std::vector<ScoreNote> notes;
        std::string cp932;
        std::string workTitle;  // the score's <work>, "" for none
    };
    // PutSongTitle gives CP932, while the score holds the same title as UTF-8. In the control
    // bytes row the first note has no lyric, so the four spaces in the score's title can only come
    // from its cp932 bytes. Notes after the first phrase end, such as the x in the markup row,
    // must not appear.
    const Case cases[] = {
        {"first phrase", {MakeNote(60, 0, "さ", false), MakeNote(62, 60, "きょ", true), MakeNote(64, 120, "ら", true)},
         Sjis("さきょ"), "<work-title>さきょ</work-title>"},
        {"markup and a tab", {MakeNote(60, 0, "<&", false), MakeNote(62, 60, ">\"", false),
                              MakeNote(64, 120, "'\t", true, "'\t"), MakeNote(60, 180, "x", false)},
         "<&>\"' ", "<work-title>&lt;&amp;&gt;&quot;&apos; </work-title>"},
        {"control bytes", {MakeNote(60, 0, "", false, std::string("\0\r\n\x7F", 4)), MakeNote(62, 60, "あ", false)},
         "    " + Sjis("あ"), "<work-title>    あ</work-title>"},
        {"no phrase end", {MakeNote(60, 0, "は", false), MakeNote(62, 60, "れ", false)}, Sjis("はれ"),
         "<work-title>はれ</work-title>"},
        {"no notes", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongScore score = {};
        score.complete = true;
        score.tempo = 458015;
        std::copy(c.notes.begin(), c.notes.end(), score.notes);
        score.noteCount = static_cast<std::uint32_t>(c.notes.size());
        EXPECT_EQ(Encoded([&](std::uint8_t* d) { return PutSongTitle(d, score); }), c.cp932);
        const std::string xml = Encoded([&](std::uint8_t* d) { return EncodeMusicXml(d, score); });
        const std::string::size_type work = xml.find("<work-title>");
        // A song without notes has neither title nor credit. The continue is needed because substr
        // throws when it starts at npos.
        if (c.workTitle.empty()) {
            EXPECT_EQ(work, std::string::npos);
            EXPECT_EQ(xml.find("<credit"), std::string::npos);
            continue;
        }
        EXPECT_EQ(xml.substr(work, c.workTitle.size()), c.workTitle);
        // Strips the opening tag of 12 characters and the closing one of 13, 25 in all, to leave
        // the escaped title for the credit.
        const std::string escaped = c.workTitle.substr(12, c.workTitle.size() - 25);
        EXPECT_NE(xml.find("<credit-type>title</credit-type>\n    <credit-words justify=\"center\" valign=\"top\" "
                           "font-size=\"24\">" + escaped + "</credit-words>"),
                  std::string::npos);
        // MusicXML fixes the order of these elements: identification, then credits, then the part
        // list.
        EXPECT_LT(xml.find("</identification>"), xml.find("<credit "));
        EXPECT_LT(xml.find("</credit>"), xml.find("<part-list>"));
    }
    // Without a phrase end the title takes in the whole song, here with four CP932 bytes in each
    // note. The measured size has to equal the capacity, not merely stay under it.
    SongScore full = {};
    full.noteCount = kSongSyllables;
    for (ScoreNote& note : full.notes) note = MakeNote(60, 0, "きょ", false);
    EXPECT_EQ(PutSongTitle(nullptr, full), kSongTitleCapacity);
}

// A small song byte for byte: a rest for each gap, none after the last note.
TEST(UstWriterTest, SectionsInTimeOrder) {
    SongScore score = {};
    score.complete = true;
    score.tempo = 458015;
    // UST lengths are four times the ticks. The first note starts at 60, hence a leading rest of
    // 240; the second ends at 180 and the third starts at 1020, hence a rest of 840 ticks, or
    // 3360.
    score.notes[0] = MakeNote(66, 60, "しゃ", false);
    score.notes[1] = MakeNote(68, 120, "ら", true);
    score.notes[2] = MakeNote(70, 1020, "a\tb", true, "a\tb");
    score.noteCount = 3;
    // A rest goes through the same form as a note, with the lyric R and note number 60.
    const auto section = [](const char* number, const char* length, const std::string& lyric, const char* pitch) {
        return std::string("[#") + number + "]\r\nLength=" + length + "\r\nLyric=" + lyric + "\r\nNoteNum=" +
               pitch + "\r\nPreUtterance=\r\nIntensity=100\r\nModulation=0\r\n";
    };
    const std::string expected =
        "[#VERSION]\r\nUST Version1.2\r\n"
        "[#SETTING]\r\nTempo=131.00\r\nTracks=1\r\nProjectName=" + Sjis("しゃら") + "\r\nMode2=True\r\n" +
        section("0000", "240", "R", "60") + section("0001", "240", Sjis("しゃ"), "66") +
        section("0002", "240", Sjis("ら"), "68") + section("0003", "3360", "R", "60") +
        section("0004", "240", "a b", "70") + "[#TRACKEND]\r\n";
    EXPECT_EQ(Encoded([&](std::uint8_t* d) { return EncodeUst(d, score); }), expected);

    // With no notes the project name is empty and no numbered section is left, but the frame
    // around them stays.
    score.noteCount = 0;
    EXPECT_EQ(Encoded([&](std::uint8_t* d) { return EncodeUst(d, score); }),
              "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=131.00\r\nTracks=1\r\nProjectName=\r\n"
              "Mode2=True\r\n[#TRACKEND]\r\n");
}

TEST(UstWriterTest, TempoAndSectionNumbers) {
    struct TempoCase {
        std::uint32_t tempo;
        const char* line;
    };
    // Beats a minute are 60000000 / tempo to two decimals: 437500 gives 137.142..., written
    // 137.14. A tempo of 0 cannot be divided by and gives 120.00, the same as 500000. The rows 1
    // and 599 check that large results keep all their digits.
    const TempoCase tempos[] = {
        {458015, "Tempo=131.00"}, {0, "Tempo=120.00"}, {500000, "Tempo=120.00"},
        {458333, "Tempo=130.91"}, {437500, "Tempo=137.14"}, {1000000, "Tempo=60.00"}, {60000000, "Tempo=1.00"}, {599, "Tempo=100166.94"},
        {1, "Tempo=60000000.00"},
    };
    for (const TempoCase& c : tempos) {
        SCOPED_TRACE(c.tempo);
        SongScore score = {};
        score.tempo = c.tempo;
        const std::string setting = Encoded([&](std::uint8_t* d) { return PutUstSetting(d, score); });
        // The section's heading and its line end are 12 bytes, so the tempo line starts at 12 and
        // runs to the next carriage return.
        EXPECT_EQ(setting.substr(12, setting.find('\r', 12) - 12), c.line);
    }
    struct NumberCase {
        std::uint32_t number;
        const char* name;
    };
    // Numbers are padded to four digits but never cut: 9 becomes 0009, and 12345 keeps its five.
    const NumberCase numbers[] = {{0, "[#0000]"}, {9, "[#0009]"}, {10, "[#0010]"}, {511, "[#0511]"},
                                  {1000, "[#1000]"}, {12345, "[#12345]"}};
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(c.number);
        // 900 ticks times 4 is the 3600 looked for below.
        const std::string rest = Encoded([&](std::uint8_t* d) { return PutUstRest(d, c.number, 900); });
        EXPECT_EQ(rest.substr(0, rest.find('\r')), c.name);
        EXPECT_NE(rest.find("\r\nLength=3600\r\nLyric=R\r\nNoteNum=60\r\n"), std::string::npos);
    }
}

// The worked example: the notes, onsets and syllables of random.mid, with
// the phrase ends of the records.
TEST(TrackReaderTest, ReadsTheComposedSong) {
    ScratchDir dir;
    SongScore score = {};
    ComposeExample(0, &score);

    ASSERT_TRUE(score.complete);
    EXPECT_EQ(score.noteCount, 256u);
    EXPECT_EQ(score.tempo, 458015u);
    struct Expected {
        std::uint8_t pitch;
        std::uint32_t onset;
        const char* lyric;
        bool phraseEnd;
    };
    // New phrases start on a bar line: 0, 480, 960, then 1920. The phrase at 960 ends at 1080, and
    // the bar from 1440 to 1920 stays silent.
    const Expected first[] = {
        {62, 0, "きょ", false},   {64, 60, "う", false},   {62, 120, "は", true},
        {60, 480, "きょ", false}, {57, 540, "う", false},  {60, 600, "は", true},
        {62, 960, "は", false},   {64, 1020, "れ", true},  {67, 1920, "さ", false},
        {69, 1980, "く", false},  {67, 2040, "ら", true},
    };
    for (std::size_t i = 0; i < std::size(first); ++i) {
        SCOPED_TRACE(i + 1);
        const ScoreNote& n = score.notes[i];
        EXPECT_EQ(n.pitch, first[i].pitch);
        EXPECT_EQ(n.onset, first[i].onset);
        EXPECT_EQ(n.ticks, 60u);
        EXPECT_EQ(std::string(n.lyric, n.lyricSize), first[i].lyric);
        EXPECT_EQ(n.phraseEnd, first[i].phraseEnd);
    }
}

// random.mid read back from its bytes gives the score captured while it
// was composed, but for the phrase ends, which only the records hold; a
// file that is not a song file of this program's gives none.
TEST(TrackReaderTest, ReadsTheSongFileAsWritten) {
    ScratchDir dir;
    SongScore captured = {};
    ComposeExample(7, &captured);
    ASSERT_TRUE(captured.complete);
    const std::string file = ReadBytes("random.mid");
    // The key is handed in by the caller and comes out as keyIndex, so it must be the 7 the song
    // was composed in.
    const auto read = [](const std::string& bytes, SongScore* score) {
        return ReadSongFile(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            static_cast<std::uint32_t>(bytes.size()), nullptr, 7, score);
    };
    SongScore score = {};
    ASSERT_TRUE(read(file, &score));
    EXPECT_EQ(score.keyIndex, 7);
    EXPECT_EQ(score.tempo, captured.tempo);
    ASSERT_EQ(score.noteCount, captured.noteCount);
    for (std::uint32_t i = 0; i < score.noteCount; ++i) {
        SCOPED_TRACE(i);
        const ScoreNote& n = score.notes[i];
        const ScoreNote& c = captured.notes[i];
        EXPECT_EQ(n.pitch, c.pitch);
        EXPECT_EQ(n.onset, c.onset);
        EXPECT_EQ(n.ticks, c.ticks);
        // This holds even for notes whose captured twin ends a phrase, so a title made from a read
        // file takes in more than one phrase.
        EXPECT_FALSE(n.phraseEnd);
        EXPECT_EQ(std::string(n.lyric, n.lyricSize), std::string(c.lyric, c.lyricSize));
        EXPECT_EQ(std::string(n.cp932, n.cp932Size), std::string(c.cp932, c.cp932Size));
    }
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    };
    // The missing end of track is the one loss the reader accepts. The changed chunk names keep
    // their four bytes, so later offsets stay put; the tempo row also drops the one delta byte
    // after the event.
    const Case cases[] = {
        {"without its end of track", file.substr(0, file.size() - kEndOfTrackSize), true},
        {"the header alone", file.substr(0, kTrackStartOffset), false},
        {"no MThd", "MThx" + file.substr(4), false},
        {"no MTrk", file.substr(0, kHeaderChunkSize) + "MTrx" + file.substr(kHeaderChunkSize + 4), false},
        {"no tempo", file.substr(0, kTempoOffset) + file.substr(kTempoOffset + kTempoEventSize + 1), false},
        {"cut inside a note", file.substr(0, file.size() / 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // score is reused on purpose: the first row leaves complete true, so the refusals after it
        // show that the reader sets it back to false.
        EXPECT_EQ(read(c.bytes, &score), c.read);
        EXPECT_EQ(score.complete, c.read);
    }
}

TEST(TrackReaderTest, RefusesBytesOutOfShape) {
    struct Case {
        const char* name;
        void (*build)(TrackBuilder*);
        bool read;
    };
    // The builders capture nothing, which lets the lambdas serve as plain function pointers.
    const Case cases[] = {
        {"two notes", [](TrackBuilder* t) {
             // The first note lasts 0 + 60 ticks, and the delta of 60 after its end is a rest, so
             // the second note starts at 120.
             t->Note(60, 127, 0); t->Lyric(Sjis("あ"), 60); t->Note(60, 0, 60);
             t->Note(62, 127, 0); t->Lyric(Sjis("きょ"), 60); t->Note(62, 0, 0);
         }, true},
        {"a note off event ends a note", [](TrackBuilder* t) {
             // 0x81 is a note off on the second channel, with pitch, velocity and a delta of 0;
             // the other rows end notes with velocity 0.
             t->Note(60, 127, 60); t->Raw({0x81, 60, 0, 0});
         }, true},
        {"a note that never ends", [](TrackBuilder* t) { t->Note(60, 127, 60); }, false},
        {"overlapping notes", [](TrackBuilder* t) {
             t->Note(60, 127, 0); t->Note(62, 127, 60); t->Note(60, 0, 0);
         }, false},
        {"a quarter note", [](TrackBuilder* t) { t->Note(60, 127, 120); t->Note(60, 0, 0); }, false},
        {"off the eighth grid", [](TrackBuilder* t) {
             // The second note would start at 60 + 30 = 90, which is no multiple of 60.
             t->Note(60, 127, 60); t->Note(60, 0, 30); t->Note(62, 127, 60); t->Note(62, 0, 0);
         }, false},
        {"ended by another pitch", [](TrackBuilder* t) { t->Note(60, 127, 60); t->Note(62, 0, 0); }, false},
        {"two lyrics", [](TrackBuilder* t) {
             t->Note(60, 127, 0); t->Lyric(Sjis("あ"), 0); t->Lyric(Sjis("い"), 60); t->Note(60, 0, 0);
         }, false},
        {"a lyric of 6 bytes", [](TrackBuilder* t) {
             // Three kana of two CP932 bytes each are one too many; the four bytes of きょ are
             // accepted in the first row.
             t->Note(60, 127, 0); t->Lyric(Sjis("あいう"), 60); t->Note(60, 0, 0);
         }, false},
        {"a program change", [](TrackBuilder* t) { t->Raw({0xC1, 0x00, 0x00}); }, false},
        {"a cut delta", [](TrackBuilder* t) { t->Note(60, 127, 60); t->Note(60, 0, 0); t->Raw({0xFF, 0x01, 0x83}); }, false},
        {"a cut event", [](TrackBuilder* t) { t->Raw({0x91, 60}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackBuilder track;
        c.build(&track);
        SongScore score = {};
        EXPECT_EQ(Read(track, &score), c.read);
        EXPECT_EQ(score.complete, c.read);
    }
    // Builds the first row again to look at what was read, so that row has to remain the one with
    // two notes.
    TrackBuilder track;
    cases[0].build(&track);
    SongScore score = {};
    ASSERT_TRUE(Read(track, &score));
    ASSERT_EQ(score.noteCount, 2u);
    EXPECT_EQ(score.notes[1].onset, 120u);
    EXPECT_EQ(std::string(score.notes[1].lyric, score.notes[1].lyricSize), "きょ");
}

TEST(SongTextFileTest, WrittenWholeOrNotAtAll) {
    struct Case {
        const char* name;
        std::uint8_t* (*make)(const SongScore&, std::uint32_t*);
        bool (*write)(const char*, const SongScore&);
    };
    const Case cases[] = {
        {"song.musicxml", NewMusicXmlText, WriteMusicXmlFile},
        {"song.ust", NewUstText, WriteUstFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each format, so files of the first cannot satisfy the checks of the second.
        ScratchDir dir;
        SongScore score = {};
        score.complete = true;
        score.tempo = 458015;
        score.notes[0] = MakeNote(60, 0, "あ", true);
        score.noteCount = 1;
        std::uint32_t size = 0;
        std::uint8_t* text = c.make(score, &size);
        ASSERT_NE(text, nullptr);
        const std::string expected = Text(text, size);
        // make hands over memory from malloc. The text was copied into expected first, and the
        // written file is compared with that copy.
        std::free(text);

        // The count runs on through the whole test program, so only the difference from here means
        // anything.
        const unsigned deaths = HeadlessMessageBoxCount("death");
        EXPECT_TRUE(c.write(c.name, score));
        EXPECT_EQ(ReadBytes(c.name), expected);
        EXPECT_EQ(HeadlessMessageBoxCount("death"), deaths);

        // A folder in the target's place makes the write fail at its destination, and the folder
        // has to survive that.
        std::filesystem::create_directory("folder");
        EXPECT_FALSE(c.write("folder", score));
        EXPECT_TRUE(std::filesystem::is_directory("folder"));
        // A score that is not complete must be refused before the good file from the first write
        // is touched.
        score.complete = false;
        EXPECT_EQ(c.make(score, &size), nullptr);
        EXPECT_FALSE(c.write(c.name, score));
        EXPECT_EQ(ReadBytes(c.name), expected);
        // Counted over the failed writes and the refused make together.
        EXPECT_EQ(HeadlessMessageBoxCount("death"), deaths + 2);
        // Neither failure may leave a .new file beside its target.
        for (const std::string& name : {std::string("folder.new"), std::string(c.name) + ".new"}) {
            EXPECT_FALSE(std::filesystem::exists(name));
        }
    }
}
