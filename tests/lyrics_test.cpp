/*
 * Checks the way from a source text to the lyrics and the song: drawing syllables into the records
 * of a work buffer, writing those records out as lyric text, and turning sources in other
 * encodings into CP932 first. The code under test works on files with fixed names, source.txt,
 * tmp.txt and random.mid, which the helpers write beforehand and read back. A refusal is reported
 * in the global g_sourceRefusal, so it has to be read before the next call changes it. Random
 * draws are repeatable because each extraction is seeded and each press gets its tick from the
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/random.h"
#include "common/records.h"
#include "lyrics/lyric_text.h"
#include "lyrics/source_conversion.h"
#include "lyrics/syllables.h"
#include "music/generate.h"
#include "platform/headless_ui.h"
#include "shell/resource.h"
#include "source_rows.h"
#include "testkit.h"
#include "tests/cp932_digests.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Extracts from source (written to "source.txt", or none when null) with a
// work buffer whose text area is filled with ぬ, so that a syllable taken
// from beyond the file's bytes shows up as ぬ.
struct Extraction {
    bool ok;
    std::vector<std::uint8_t> work;
    // Points into work, so it is valid as long as this Extraction lives and its buffer is left
    // alone.
    const SyllableRecord* records() const { return RecordsOf(work.data()); }
    // The length counts bytes, 2 or 4, and the text is taken by that length without looking for a
    // terminator.
    std::string Syllable(int n) const {
        return std::string(reinterpret_cast<const char*>(records()[n].text), records()[n].length);
    }
};

// With a null source no file is written, but one that is already there would still be read, so the
// caller has to remove it first. The generator is seeded just before the call, which makes the
// records depend on the source and the seed alone.
Extraction Extract(const std::string* source, std::uint32_t seed) {
    if (source != nullptr) WriteBytes("source.txt", *source);
    Extraction x;
    x.work.assign(kWorkBufferSize, 0);
    // The bytes 82 CA are ぬ in CP932. The filling starts at the text area, so the records before
    // it stay zero, and the bound i + 1 keeps a pair from running over the end of the buffer.
    for (unsigned i = kTextAreaOffset; i + 1 < kWorkBufferSize; i += 2) {
        x.work[i] = 0x82;
        x.work[i + 1] = 0xCA;
    }
    SeedRandom(seed);
    x.ok = ExtractSyllables(x.work.data(), nullptr);
    return x;
}

// True when a refused source has left the records untouched, as Extract hands them over zeroed.
bool RecordAreaIsZero(const Extraction& x) {
    for (unsigned i = 0; i < kRecordAreaSize; ++i) {
        if (x.work[i] != 0) return false;
    }
    return true;
}

}  // namespace

class ExtractTest : public ::testing::Test {
protected:
    // Made anew for each test and destroyed after it, as googletest builds a fixture object per
    // test.
    ScratchDir dir_;
};

TEST_F(ExtractTest, AcceptsAndRefusesSources) {
    for (const SourceRow& row : kSourceRows) {
        SCOPED_TRACE(row.name);
        std::error_code ignored;
        // Clears what the row before left behind, which matters for a row without bytes, where no
        // file is to exist. The error is ignored because the file may be missing already.
        std::filesystem::remove_all("source.txt", ignored);
        // Built with its size, so that a zero byte inside a row does not cut the source short.
        const std::string source(row.bytes != nullptr ? row.bytes : "", row.size);
        for (std::uint32_t seed : {0u, 1000u, 0xDEADBEEFu}) {
            const Extraction x = Extract(row.bytes != nullptr ? &source : nullptr, seed);
            EXPECT_EQ(g_sourceRefusal, row.refusal);
            EXPECT_EQ(x.ok, row.refusal == kSourceUsable);
            if (!x.ok) {
                EXPECT_TRUE(RecordAreaIsZero(x));
                continue;
            }
            for (int n = 0; n < 1000; ++n) {
                ASSERT_TRUE(x.records()[n].length == 2 || x.records()[n].length == 4) << n;
                // The source in the file must not contain ぬ itself, or a correct draw would look
                // like a read past the end. A usable row added to the table has to keep to this.
                ASSERT_NE(x.Syllable(n).substr(0, 2), Sjis("ぬ")) << "read past the file at " << n;
            }
            // The last record never carries a phrase end, even when its syllable closes a line.
            EXPECT_EQ(x.records()[999].phraseEnd, 0);
        }
    }
}

TEST_F(ExtractTest, SmallKanaJoinTheCharacterBefore) {
    // The first line splits into しゅ and っ: ゅ joins し, but っ follows a syllable that is already
    // joined and stands alone. In the same way きゃぁ gives きゃ and ぁ, so four syllables can be drawn.
    const std::string source = Sjis("しゅっ") + "\r\n" + Sjis("きゃぁ") + "\r\n";
    const Extraction x = Extract(&source, 99);
    ASSERT_TRUE(x.ok);
    for (int n = 0; n < 1000; ++n) {
        const std::string s = x.Syllable(n);
        SCOPED_TRACE(n);
        ASSERT_TRUE(s == Sjis("しゅ") || s == Sjis("っ") || s == Sjis("きゃ") || s == Sjis("ぁ"));
        // Each line ends on っ or ぁ, and only there does a phrase end.
        const bool lineEnd = s == Sjis("っ") || s == Sjis("ぁ");
        // Record 999 is left out, since its phrase end is 0 whatever syllable it holds.
        if (n < 999) {
            EXPECT_EQ(x.records()[n].phraseEnd, lineEnd ? 1 : 0);
        }
        // A line is taken in its order, so its closing syllable comes right after its first one.
        // Record 0 has no record before it to compare.
        if (n > 0 && (s == Sjis("っ") || s == Sjis("ぁ"))) {
            EXPECT_EQ(x.Syllable(n - 1), s == Sjis("っ") ? Sjis("しゅ") : Sjis("きゃ"));
        }
        EXPECT_EQ(x.records()[n].zero, 0);
    }
}

TEST_F(ExtractTest, LastLineWithoutLineEndIsNeverDrawn) {
    // Three lines but two line ends, so う belongs to no finished line and must not turn up with
    // any of the seeds.
    const std::string source = Sjis("あ") + "\r\n" + Sjis("い") + "\r\n" + Sjis("う");
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        const Extraction x = Extract(&source, seed);
        ASSERT_TRUE(x.ok);
        for (int n = 0; n < 1000; ++n) ASSERT_NE(x.Syllable(n), Sjis("う"));
    }
}

TEST_F(ExtractTest, LinesAfterThe999thLineEndAreIgnored) {
    const std::string a = Sjis("あ") + "\r\n";
    const std::string last999 = Repeat(a, 998) + Sjis("ん") + "\r\n";
    const std::string last1000 = Repeat(a, 999) + Sjis("ん") + "\r\n";
    int seen999 = 0;
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        const Extraction x999 = Extract(&last999, seed);
        const Extraction x1000 = Extract(&last1000, seed);
        ASSERT_TRUE(x999.ok && x1000.ok);
        for (int n = 0; n < 1000; ++n) {
            // Counted over all the seeds, because a single run of 1000 syllables may miss one line
            // among 999 by chance.
            seen999 += x999.Syllable(n) == Sjis("ん");
            ASSERT_NE(x1000.Syllable(n), Sjis("ん"));
        }
    }
    EXPECT_GT(seen999, 0);
}

TEST_F(ExtractTest, SameSourceAndSeedGiveTheSameRecords) {
    const std::string source = ReadBytes(SourcePath("examples/source.txt"));
    const Extraction a = Extract(&source, 31337);
    const Extraction b = Extract(&source, 31337);
    const Extraction c = Extract(&source, 31338);
    ASSERT_TRUE(a.ok && b.ok && c.ok);
    // Compares the records alone; the rest of the buffer holds the text area, which is no part of
    // the result.
    EXPECT_EQ(std::memcmp(a.work.data(), b.work.data(), kRecordAreaSize), 0);
    EXPECT_NE(std::memcmp(a.work.data(), c.work.data(), kRecordAreaSize), 0);
}

// Lyric text, written to "tmp.txt" and shown in a dialog that keeps its texts.
class LyricTextTest : public DialogTest {
protected:
    std::string Shown() const { return ControlText(g_dialog, IDC_RESULT); }
    // WriteLyricText, whose text for the caller must be the one shown.
    bool Write(const std::vector<std::uint8_t>& work) {
        char text[kDisplayTextSize];
        const bool written = WriteLyricText(work.data(), text);
        // Holds for each call of this helper, including the one where the file can't be written.
        EXPECT_EQ(std::string(text), Shown());
        return written;
    }
};

TEST_F(LyricTextTest, RowsOf26SyllablesWithoutFinalLineBreak) {
    const std::vector<std::uint8_t> work = MakeWorkBuffer({});
    Write(work);
    const std::string a = Sjis("あ");
    const std::string row = Repeat(a, 26) + "\r\n";
    // The text has 256 syllables: 9 rows of 26 make 234, and 22 are left for the last row, which
    // gets no line break.
    const std::string expected = Repeat(row, 9) + Repeat(a, 22);
    EXPECT_EQ(ReadBytes("tmp.txt"), expected);
    EXPECT_EQ(Shown(), expected);
}

TEST_F(LyricTextTest, SlashesFollowPhraseEndsAndComeBeforeTheLineBreak) {
    std::vector<std::uint8_t> work = MakeWorkBuffer({0, 25, 255});
    SyllableRecord* rec = RecordsOf(work.data());
    // A four-byte syllable still counts as one in the row.
    rec[1].length = 4;
    std::memcpy(rec[1].text, Sjis("きゃ").data(), 4);
    Write(work);
    const std::string a = Sjis("あ");
    // Syllable 0 ends a phrase, then come きゃ as 1, 23 syllables as 2 to 24, and 25 with its slash
    // before the line break. Eight full rows cover 26 to 233, and the last row holds 234 to 255
    // with the closing slash.
    const std::string expected = a + "/" + Sjis("きゃ") + Repeat(a, 23) + a + "/\r\n" +
                                 Repeat(Repeat(a, 26) + "\r\n", 8) + Repeat(a, 21) + a + "/";
    EXPECT_EQ(ReadBytes("tmp.txt"), expected);
    EXPECT_EQ(Shown(), expected);
}

TEST_F(LyricTextTest, ZeroByteEndsOnlyItsPieceOnScreen) {
    std::vector<std::uint8_t> work = MakeWorkBuffer({});
    RecordsOf(work.data())[0].text[0] = 'x';
    RecordsOf(work.data())[0].text[1] = 0;
    Write(work);
    const std::string file = ReadBytes("tmp.txt");
    EXPECT_EQ(file.substr(0, 4), std::string("x\0", 2) + Sjis("あ"));
    // The file keeps both bytes of the syllable. On the screen the piece stops at the zero, and
    // the text goes on with the next syllable, so the file from offset 2 follows the x.
    EXPECT_EQ(Shown(), std::string("x").append(file, 2));
}

TEST_F(LyricTextTest, ReplacesTheFileOrShowsDeathAndStillShowsTheText) {
    // The old content is 5500 bytes and the new text 531, so anything left of the old file would
    // show after the new lyrics.
    WriteBytes("tmp.txt", Repeat("old lyrics ", 500));
    const std::vector<std::uint8_t> work = MakeWorkBuffer({3});
    EXPECT_TRUE(Write(work));
    const std::string lyrics = ReadBytes("tmp.txt");
    const std::string a = Sjis("あ");
    EXPECT_EQ(lyrics, Repeat(a, 4) + "/" + Repeat(a, 22) + "\r\n" +
                          Repeat(Repeat(a, 26) + "\r\n", 8) + Repeat(a, 22));

    std::filesystem::remove("tmp.txt");
    // A directory of that name makes it impossible to open the file for writing.
    std::filesystem::create_directory("tmp.txt");
    // Replaces the text of the first call, which is the same as the one expected below; otherwise
    // the last check would pass even if nothing were shown again.
    SetWindowTextA(GetDlgItem(g_dialog, IDC_RESULT), "before");
    // The count runs on through the whole program, so the test compares it with its value before
    // the call.
    const unsigned deaths = HeadlessMessageBoxCount("death");
    EXPECT_FALSE(Write(work));
    EXPECT_EQ(HeadlessMessageBoxCount("death"), deaths + 1);
    EXPECT_EQ(Shown(), lyrics);
}

namespace {

// The bytes of text in UTF-16, with its byte order mark.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    // The mark is the code unit FEFF in the byte order chosen. Surrogates are written as they
    // come, paired or not, which the cases with a lone one need.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

// The CP932 text that ConvertSource makes of source, or its refusal.
struct Converted {
    std::string text;
    SourceRefusal refusal;
};

Converted Convert(const std::string& source) {
    // The conversion is done in place, so the buffer has the full size the text may grow to, and
    // the source must not be longer than kSourceMaxSize. The filling EE shows up in the result if
    // the returned length counts bytes that were never written.
    std::vector<std::uint8_t> buffer(kSourceMaxSize, 0xEE);
    std::memcpy(buffer.data(), source.data(), source.size());
    // Reset so that a refusal of an earlier case is not taken for one of this call.
    g_sourceRefusal = kSourceUsable;
    const std::uint32_t n =
        ConvertSource(buffer.data(), static_cast<std::uint32_t>(source.size()), nullptr);
    return {std::string(reinterpret_cast<const char*>(buffer.data()), n), g_sourceRefusal};
}

// The outcome of one press of "生成" on source, with "tmp.txt" and
// "random.mid" as they are after it.
struct Song {
    SourceRefusal refusal;
    std::string lyrics;
    std::string midi;
    // Lets a test compare the refusal and both files in one step, and makes a difference in any of
    // the three fail it.
    bool operator==(const Song&) const = default;
};

Song PressOn(const std::string& source, std::uint32_t tick) {
    WriteBytes("source.txt", source);
    // Both files get a known content, so that a press which refuses the source can be seen to have
    // left them alone.
    WriteBytes("tmp.txt", "earlier");
    WriteBytes("random.mid", "earlier");
    GenerateSongFromTick(tick, {}, nullptr);
    return {g_sourceRefusal, ReadBytes("tmp.txt"), ReadBytes("random.mid")};
}

}  // namespace

// Sources as other systems save them. Both builds must give the same bytes,
// so every CP932 byte the table expects is written out where a converter
// might pick another code.
class SourceConversionTest : public DialogTest {};

TEST_F(SourceConversionTest, SourcesSavedElsewhereGiveTheSongOfTheirCp932Text) {
    const std::string a = "\xE3\x81\x82";  // あ in UTF-8
    struct Case {
        const char* name;
        std::string source;
        std::string cp932;      // the text the walk reads, unless the conversion refuses
        SourceRefusal refusal;  // kSourceUsable, or the refusal of the source
    };
    // The size cases sit on the limit of 10000 bytes of CP932. あ and 4998 letters, two bytes each
    // once widened, make 9998, and CR LF brings them to 10000. One letter more gives 10002. In the
    // third case the text is exactly 10000 and the added line end takes it over.
    const std::vector<Case> cases = {
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBFさくら\r\nきょうは\r\n",
         Sjis("さくら\r\nきょうは\r\n"), kSourceUsable},
        {"UTF-8 without a mark, LF line ends", "さくら\nきょうは\nはれ\n",
         Sjis("さくら\r\nきょうは\r\nはれ\r\n"), kSourceUsable},
        {"UTF-16LE", Utf16(u"さくら\r\nはれ\r\n", false), Sjis("さくら\r\nはれ\r\n"), kSourceUsable},
        {"UTF-16BE with a pair of surrogates (an emoji, left out)",
         Utf16(u"さくら\U0001F338\r\nはれ\r\n", true), Sjis("さくら\r\nはれ\r\n"), kSourceUsable},
        {"CR alone, LF alone, CR LF, no final line end", "あい\rかき\nさし\r\nたち",
         Sjis("あい\r\nかき\r\nさし\r\nたち\r\n"), kSourceUsable},
        {"CR LF LF is a line and an empty one", "あい\r\n\nかき\n",
         Sjis("あい\r\n\r\nかき\r\n"), kSourceUsable},
        {"a left-out last character adds no line", "あい\nかき\n\U0001F600",
         Sjis("あい\r\nかき\r\n"), kSourceUsable},
        {"combining marks join their kana", "か\u3099きは\u309Aウ\u3099\nヒ\u309Aば\n",
         Sjis("がきぱヴ\r\nピば\r\n"), kSourceUsable},
        {"a kana without a CP932 composed form keeps a spacing mark",
         "う\u3099ワ\u3099あ\u309A\nか\u3099\u3099\n", Sjis("う゛ワ゛あ゜\r\nが゛\r\n"), kSourceUsable},
        {"marks with nothing to join", "\u3099あい\n\u309Aかき\n😀\u3099\n",
         Sjis("゛あい\r\n゜かき\r\n゛\r\n"), kSourceUsable},
        {"half-width katakana", "ｶﾞﾊﾟｳﾞｱｰ｡\nﾞｱﾞｷﾟ「カﾞ」\n",
         Sjis("ガパヴアー。\r\n゛ア゛キ゜「カ゛」\r\n"), kSourceUsable},
        {"ASCII, space and tab", "Hi, you!\r\n" + a + "\tx~\\\"'\r\n",
         Sjis("Ｈｉ，　ｙｏｕ！\r\nあ　ｘ") + "\x81\x60\x81\x5F\xFA\x57\xFA\x56\r\n", kSourceUsable},
        {"controls and U+FEFF are left out",
         std::string("\xEF\xBB\xBF\xEF\xBB\xBF") + a + "\x07\x7F" + a + std::string(1, '\0') +
             "\n\x1B" "かき\xEF\xBB\xBF\n",
         Sjis("ああ\r\nかき\r\n"), kSourceUsable},
        {"the wave dash and its neighbours", "〜‖−¢£¬—¥‾\n～∥－￠￡￢―￥￣\n",
         "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C\x81\x8F\x81\x50\r\n"
         "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C\x81\x8F\x81\x50\r\n",
         kSourceUsable},
        {"characters with two codes take the IBM one", "＂＇ⅰ￤\n∵Ⅰあ\n",
         "\xFA\x57\xFA\x56\xFA\x40\xFA\x55\r\n\x81\xE6\x87\x54\x82\xA0\r\n", kSourceUsable},
        {"10000 bytes once converted", a + std::string(4998, 'a') + "\n",
         Sjis("あ") + Repeat(Sjis("ａ"), 4998) + "\r\n", kSourceUsable},
        {"10002 bytes once converted", a + std::string(4999, 'a') + "\n", "", kSourceTooLarge},
        {"over 10000 bytes by the added line end", a + std::string(4999, 'a'), "", kSourceTooLarge},
        {"CP932 as read", Sjis("さくら\r\nはれ\r\n"), Sjis("さくら\r\nはれ\r\n"), kSourceUsable},
        {"CP932 half-width katakana and ASCII as read", Sjis("ｻｸﾗ ab\r\nﾊﾚ\r\n"),
         Sjis("ｻｸﾗ ab\r\nﾊﾚ\r\n"), kSourceUsable},
        {"CP932 with LF line ends, left as read for the walk to refuse", Sjis("あいう\nかきく\n"),
         Sjis("あいう\nかきく\n"), kSourceNoLineEnd},
        {"a UTF-8 mark before CP932", "\xEF\xBB\xBF" + Sjis("さくら\r\nはれ\r\n"), "",
         kSourceBadEncoding},
        {"a UTF-8 mark before a surrogate", "\xEF\xBB\xBF" + a + "\xED\xA0\x80\r\n" + a + "\r\n", "",
         kSourceBadEncoding},
        {"a UTF-8 mark before an overlong form", "\xEF\xBB\xBF" + a + "\xC0\xAF\r\n" + a + "\r\n",
         "", kSourceBadEncoding},
        {"UTF-16 of an odd byte count", Utf16(u"さくら\r\nはれ\r\n", false) + "x", "",
         kSourceBadEncoding},
        {"UTF-16 with a lone high surrogate", Utf16(u"さく\xD83Cら\r\nはれ\r\n", true), "",
         kSourceBadEncoding},
        {"UTF-16 with a lone low surrogate", Utf16(u"さく\xDF38ら\r\nはれ\r\n", false), "",
         kSourceBadEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted converted = Convert(c.source);
        // Bad encoding and excess size are found by the conversion itself. A missing line end is
        // found later by the walk, so Convert still reports such a source as usable while the
        // whole press refuses it.
        const bool refusedHere = c.refusal == kSourceBadEncoding || c.refusal == kSourceTooLarge;
        EXPECT_EQ(converted.refusal, refusedHere ? c.refusal : kSourceUsable);
        if (!refusedHere) {
            EXPECT_EQ(converted.text, c.cp932);
        }
        const Song song = PressOn(c.source, 777);
        EXPECT_EQ(song.refusal, c.refusal);
        if (c.refusal != kSourceUsable) {
            // A refused source must leave both files of the song before it in place.
            EXPECT_EQ(song, (Song{c.refusal, "earlier", "earlier"}));
            continue;
        }
        // Without this check, two presses that wrote nothing would count as equal below.
        EXPECT_NE(song.midi, "earlier");
        // The same tick gives both presses the same draws, so a difference can come from the
        // converted text alone.
        EXPECT_EQ(song, PressOn(c.cp932, 777)) << "the song of the CP932 text saved by hand";
    }
}

// The CP932 forms of the whole Basic Multilingual Plane, as a digest of each
// block of 4096 code points. Linux (iconv) and Windows (its code page tables)
// must give the same digests; a block that differs tells where the
// converters disagree.
TEST(Cp932FormsTest, BothBuildsGiveTheSameFormsForEveryCharacter) {
    for (std::uint32_t block = 0; block < kCp932BlockCount; ++block) {
        SCOPED_TRACE(block);
        // EXPECT rather than ASSERT lets the loop go on, so one run lists all the blocks that
        // differ, each named by the trace.
        EXPECT_EQ(Cp932FormsDigest(block), kCp932FormsDigests[block]);
    }
}
