#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/random.h"
#include "common/records.h"
#include "lyrics/lyric_text.h"
#include "lyrics/syllables.h"
#include "platform/headless_ui.h"
#include "shell/resource.h"
#include "source_rows.h"
#include "testkit.h"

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
    const SyllableRecord* records() const { return RecordsOf(work.data()); }
    std::string Syllable(int n) const {
        return std::string(reinterpret_cast<const char*>(records()[n].text), records()[n].length);
    }
};

Extraction Extract(const std::string* source, std::uint32_t seed) {
    if (source != nullptr) WriteBytes("source.txt", *source);
    Extraction x;
    x.work.assign(kWorkBufferSize, 0);
    for (unsigned i = kTextAreaOffset; i + 1 < kWorkBufferSize; i += 2) {
        x.work[i] = 0x82;
        x.work[i + 1] = 0xCA;
    }
    SeedRandom(seed);
    x.ok = ExtractSyllables(x.work.data());
    return x;
}

bool RecordAreaIsZero(const Extraction& x) {
    for (unsigned i = 0; i < kRecordAreaSize; ++i) {
        if (x.work[i] != 0) return false;
    }
    return true;
}

}  // namespace

class ExtractTest : public ::testing::Test {
protected:
    ScratchDir dir_;
};

TEST_F(ExtractTest, AcceptsAndRefusesSources) {
    for (const SourceRow& row : kSourceRows) {
        SCOPED_TRACE(row.name);
        std::error_code ignored;
        std::filesystem::remove_all("source.txt", ignored);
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
                ASSERT_NE(x.Syllable(n).substr(0, 2), Sjis("ぬ")) << "read past the file at " << n;
            }
            EXPECT_EQ(x.records()[999].phraseEnd, 0);
        }
    }
}

TEST_F(ExtractTest, SmallKanaJoinTheCharacterBefore) {
    const std::string source = Sjis("しゅっ") + "\r\n" + Sjis("きゃぁ") + "\r\n";
    const Extraction x = Extract(&source, 99);
    ASSERT_TRUE(x.ok);
    for (int n = 0; n < 1000; ++n) {
        const std::string s = x.Syllable(n);
        SCOPED_TRACE(n);
        ASSERT_TRUE(s == Sjis("しゅ") || s == Sjis("っ") || s == Sjis("きゃ") || s == Sjis("ぁ"));
        // Each line ends on っ or ぁ, and only there does a phrase end.
        const bool lineEnd = s == Sjis("っ") || s == Sjis("ぁ");
        if (n < 999) {
            EXPECT_EQ(x.records()[n].phraseEnd, lineEnd ? 1 : 0);
        }
        if (n > 0 && (s == Sjis("っ") || s == Sjis("ぁ"))) {
            EXPECT_EQ(x.Syllable(n - 1), s == Sjis("っ") ? Sjis("しゅ") : Sjis("きゃ"));
        }
        EXPECT_EQ(x.records()[n].zero, 0);
    }
}

TEST_F(ExtractTest, LastLineWithoutLineEndIsNeverDrawn) {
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
        EXPECT_EQ(std::string(text), Shown());
        return written;
    }
};

TEST_F(LyricTextTest, RowsOf26SyllablesWithoutFinalLineBreak) {
    const std::vector<std::uint8_t> work = MakeWorkBuffer({});
    Write(work);
    const std::string a = Sjis("あ");
    const std::string row = Repeat(a, 26) + "\r\n";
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
    EXPECT_EQ(Shown(), std::string("x").append(file, 2));
}

TEST_F(LyricTextTest, ReplacesTheFileOrShowsDeathAndStillShowsTheText) {
    WriteBytes("tmp.txt", Repeat("old lyrics ", 500));
    const std::vector<std::uint8_t> work = MakeWorkBuffer({3});
    EXPECT_TRUE(Write(work));
    const std::string lyrics = ReadBytes("tmp.txt");
    const std::string a = Sjis("あ");
    EXPECT_EQ(lyrics, Repeat(a, 4) + "/" + Repeat(a, 22) + "\r\n" +
                          Repeat(Repeat(a, 26) + "\r\n", 8) + Repeat(a, 22));

    std::filesystem::remove("tmp.txt");
    std::filesystem::create_directory("tmp.txt");
    SetWindowTextA(GetDlgItem(g_dialog, IDC_RESULT), "before");
    const unsigned deaths = HeadlessMessageBoxCount("death");
    EXPECT_FALSE(Write(work));
    EXPECT_EQ(HeadlessMessageBoxCount("death"), deaths + 1);
    EXPECT_EQ(Shown(), lyrics);
}
