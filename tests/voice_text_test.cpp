/*
 * Checks how sung syllables become phonemes and how phonemes become context labels. Literals
 * written as UTF-8 are turned into CP932, read one by one or packed into notes, expanded into
 * phonemes, and printed as label lines. The helpers render readings and phonemes as short text, so
 * a table row can state a whole expected result and a failure shows it readably. The tests also
 * pin down the buffer contract: the size needed is returned even when nothing is written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/records.h"
#include "lyrics/syllables.h"
#include "platform/utf8.h"
#include "testkit.h"
#include "voice/labels.h"
#include "voice/syllable_phonemes.h"
#include "voice/utterance_phonemes.h"

namespace {

constexpr std::uint16_t kHiraganaFirst = 0x829F;  // ぁ
constexpr std::uint16_t kHiraganaLast = 0x82F1;   // ん
// The katakana run goes on past ン to ヴ, ヵ and ヶ, so it has characters with no twin in the hiragana
// run.
constexpr std::uint16_t kKatakanaFirst = 0x8340;  // ァ
constexpr std::uint16_t kKatakanaLast = 0x8396;   // ヶ
constexpr std::uint16_t kNoCharacter = 0x837F;    // the trail byte CP932 never uses

// The lead byte comes first: 0x829F gives 0x82 then 0x9F.
std::string Bytes(unsigned code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// The CP932 kana and signs that can open a syllable with a reading.
std::vector<std::string> KanaSyllables() {
    std::vector<std::string> kana;
    for (unsigned c = kHiraganaFirst; c <= kHiraganaLast; ++c) kana.push_back(Bytes(c));
    for (unsigned c = kKatakanaFirst; c <= kKatakanaLast; ++c) {
        if (c != kNoCharacter) kana.push_back(Bytes(c));
    }
    // These three signs lie outside both code runs, so they are added by hand.
    for (const char* sign : {"ー", "゛", "゜"}) kana.push_back(Sjis(sign));
    return kana;
}

SyllableReading Read(const std::string& cp932) {
    return ReadSyllable(reinterpret_cast<const std::uint8_t*>(cp932.data()), cp932.size());
}

// A reading as "consonant vowel", "-" for no consonant, "long" or "geminate".
std::string Describe(const SyllableReading& r) {
    // Long and geminate return before the phoneme fields are looked at. An unread syllable still
    // shows its phonemes, so the tests can see which ones stand in for it.
    if (r.sound == kSoundLong) return "long";
    if (r.sound == kSoundGeminate) return "geminate";
    return std::string(r.consonant[0] != '\0' ? r.consonant : "-") + " " + r.vowel +
           (r.sound == kSoundUnread ? " unread" : "");
}

// The notes of an utterance of UTF-8 syllables, as a song file gives them.
std::vector<ScoreNote> UtteranceNotes(const std::vector<std::string>& syllables) {
    std::vector<ScoreNote> notes(syllables.size());
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        const std::string cp932 = Sjis(syllables[i]);
        // The size comes from the string alone, so a syllable passed here must fit the note's
        // cp932 field.
        notes[i].cp932Size = static_cast<std::uint8_t>(cp932.size());
        std::memcpy(notes[i].cp932, cp932.data(), cp932.size());
    }
    return notes;
}

std::vector<SungPhoneme> PhonemesOf(const std::vector<ScoreNote>& notes) {
    // The buffer is sized for the largest yield of every note, then cut to the count returned.
    // That count is the number needed, not the number written, so the two agree only while the
    // buffer is large enough.
    std::vector<SungPhoneme> p(kMaxPhonemesPerSyllable * notes.size());
    p.resize(PutUtterancePhonemes(p.data(), p.size(), notes.data(), notes.size()));
    return p;
}

// Phonemes as "name/role note" words, the role as C, V, H or L (closure).
std::string Describe(const std::vector<SungPhoneme>& p) {
    std::string text;
    for (const SungPhoneme& s : p) {
        if (!text.empty()) text += ' ';
        // The role indexes the letters directly, so its values must stay 0 to 3 in the order
        // consonant, vowel, held vowel, closure.
        text += std::string(s.name) + "/" + "CVHL"[s.role] + std::to_string(s.note);
    }
    return text;
}

std::vector<std::string> LabelLines(const std::vector<SungPhoneme>& p) {
    // A first call with no buffer gives the size, and the second must fill exactly that many
    // bytes.
    const std::size_t size = PutContextLabels(nullptr, 0, p.data(), p.size());
    std::string text(size, '\0');
    EXPECT_EQ(PutContextLabels(text.data(), size, p.data(), p.size()), size);
    std::vector<std::string> lines;
    // Each line is taken up to its newline, which is left out. Text after the last newline would
    // be dropped.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

}  // namespace

// Every kana, alone and with each small kana that can join it, sings with
// phonemes of the voice's; katakana sound as their hiragana twins.
TEST(SyllablePhonemesTest, EveryKanaHasAReading) {
    const std::vector<std::string> kana = KanaSyllables();
    std::vector<std::string> small;
    for (const std::string& k : kana) {
        // IsSmallKana is given no length, so it must be handed a whole two-byte character.
        if (IsSmallKana(reinterpret_cast<const std::uint8_t*>(k.data()))) small.push_back(k);
    }
    // Pins the number of joining kana, so that a change in what IsSmallKana accepts can't silently
    // shrink the set of pairs tried below.
    ASSERT_EQ(small.size(), 16u);
    for (const std::string& k : kana) {
        // Each kana gives 17 syllables: itself and its pairs with the 16 small kana.
        std::vector<std::string> syllables = {k};
        for (const std::string& s : small) syllables.push_back(k + s);
        for (const std::string& syllable : syllables) {
            SCOPED_TRACE(syllable);
            const SyllableReading r = Read(syllable);
            EXPECT_NE(r.sound, kSoundUnread);
            // A long or geminate reading need not name a vowel, so only a mora's is checked.
            if (r.sound == kSoundMora) {
                EXPECT_TRUE(IsSungPhoneme(r.vowel));
            }
            if (r.consonant[0] != '\0') {
                EXPECT_TRUE(IsSungPhoneme(r.consonant));
            }
        }
    }
    // The two Unicode blocks run in the same order, 0x60 apart, so one offset turns each hiragana
    // into its katakana. The zeroed arrays keep a terminator after the bytes PutUtf8 writes.
    for (char32_t c = U'ぁ'; c <= U'ん'; ++c) {
        char hiragana[kUtf8MaxBytes + 1] = {};
        char katakana[kUtf8MaxBytes + 1] = {};
        PutUtf8(hiragana, c);
        PutUtf8(katakana, c + (U'ァ' - U'ぁ'));
        SCOPED_TRACE(katakana);
        EXPECT_EQ(Describe(Read(Sjis(katakana))), Describe(Read(Sjis(hiragana))));
    }
}

TEST(SyllablePhonemesTest, ReadsSyllables) {
    struct Case {
        const char* syllable;
        const char* reading;
    };
    // A joined pair may change the consonant as well as the vowel: つ is "ts u" but トゥ is "t u",
    // and ふ is "f u" but フュ is "hy u".
    const Case cases[] = {
        {"か", "k a"},   {"を", "- o"},   {"ん", "- N"},   {"ン", "- N"},    {"ぢ", "j i"},
        {"ふ", "f u"},   {"つ", "ts u"},  {"ヴ", "v u"},   {"ヶ", "k e"},    {"ゎ", "w a"},
        {"きゃ", "ky a"}, {"ギョ", "gy o"}, {"ファ", "f a"}, {"ティ", "t i"},  {"ヴァ", "v a"},
        {"しぇ", "sh e"}, {"ちぇ", "ch e"}, {"じぇ", "j e"}, {"ウィ", "w i"},  {"トゥ", "t u"},
        {"デュ", "dy u"}, {"フュ", "hy u"}, {"イェ", "y e"}, {"ツァ", "ts a"}, {"スィ", "s i"},
        // A pair with no sound of its own, and small kana with nothing to join.
        {"かぁ", "k a"},  {"ねぇ", "n e"},  {"ゃ", "y a"},   {"ァ", "- a"},
        {"っ", "geminate"}, {"ッ", "geminate"}, {"ー", "long"}, {"゛", "long"}, {"゜", "long"},
        {"漢", "- N unread"}, {"Ａ", "- N unread"}, {"「", "- N unread"}, {"ゝ", "- N unread"},
        {"漢ゃ", "- N unread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.syllable);
        EXPECT_EQ(Describe(Read(Sjis(c.syllable))), c.reading);
    }
    // Only the sizes a record holds are read.
    const std::string ka = Sjis("かか");
    // Three bytes are one whole か and the lead byte of the next. The reading is refused outright
    // instead of falling back to the first か.
    EXPECT_EQ(Describe(Read(ka.substr(0, 3))), "- N unread");
    EXPECT_EQ(Describe(Read("")), "- N unread");
}

TEST(UtterancePhonemesTest, SingsUtterances) {
    struct Case {
        const char* name;
        std::vector<std::string> syllables;
        const char* phonemes;
    };
    // A long mark repeats the last vowel, even across a closure: え, っ, ー ends in e/V2. With no
    // vowel before it, it sings N. A geminate adds a held vowel and a closure under its own note,
    // but only the closure when it opens the utterance or follows another geminate.
    const Case cases[] = {
        {"plain", {"さ", "く", "ら"}, "s/C0 a/V0 k/C1 u/V1 r/C2 a/V2"},
        {"long vowel", {"か", "ー", "ん"}, "k/C0 a/V0 a/V1 N/V2"},
        {"long after ん and signs", {"ん", "゛", "゜"}, "N/V0 N/V1 N/V2"},
        {"geminate", {"か", "っ", "ぱ"}, "k/C0 a/V0 a/H1 cl/L1 p/C2 a/V2"},
        {"geminate at the end", {"あ", "っ"}, "a/V0 a/H1 cl/L1"},
        {"two geminates", {"きゃ", "っ", "っ", "と"}, "ky/C0 a/V0 a/H1 cl/L1 cl/L2 t/C3 o/V3"},
        {"long after a geminate", {"え", "っ", "ー"}, "e/V0 e/H1 cl/L1 e/V2"},
        {"two long vowels", {"か", "ー", "ー"}, "k/C0 a/V0 a/V1 a/V2"},
        {"geminate after a long vowel", {"か", "ー", "っ", "と"}, "k/C0 a/V0 a/V1 a/H2 cl/L2 t/C3 o/V3"},
        {"starts with a geminate", {"っ", "か"}, "cl/L0 k/C1 a/V1"},
        {"starts with a long vowel", {"ー", "あ"}, "N/V0 a/V1"},
        {"no reading", {"空", "ー", "ね"}, "N/V0 N/V1 n/C2 e/V2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(PhonemesOf(UtteranceNotes(c.syllables))), c.phonemes);
    }
}

TEST(UtterancePhonemesTest, WritesNothingWhenThePhonemesDoNotFit) {
    // These two notes need four phonemes: k and i for the first, then the held i and the closure
    // for the second.
    const std::vector<ScoreNote> notes = UtteranceNotes({"き", "っ"});
    SungPhoneme p[4] = {};
    // The fill pattern makes a stray write visible when the call below is one phoneme short.
    std::memset(p, 0x5A, sizeof p);
    EXPECT_EQ(PutUtterancePhonemes(p, 3, notes.data(), notes.size()), 4u);
    EXPECT_EQ(static_cast<unsigned char>(p[0].name[0]), 0x5Au);
    EXPECT_EQ(PutUtterancePhonemes(nullptr, 0, notes.data(), notes.size()), 4u);
    // An exact fit is accepted.
    EXPECT_EQ(PutUtterancePhonemes(p, 4, notes.data(), notes.size()), 4u);
    EXPECT_EQ(Describe(std::vector<SungPhoneme>(p, p + 4)), "k/C0 i/V0 i/H1 cl/L1");
}

TEST(LabelsTest, LabelsAnUtterance) {
    const std::vector<std::string> lines = LabelLines(PhonemesOf(UtteranceNotes({"か", "ん"})));
    const std::vector<std::string> expected = {
        "xx^xx-sil+k=a/A:xx+xx+xx/B:xx-xx_xx/C:xx_xx+xx/D:02+xx_xx/E:xx_xx!xx_xx-xx"
        "/F:xx_xx#xx_xx@xx_xx|xx_xx/G:2_0%0_xx_xx/H:xx_xx/I:xx-xx@xx+xx&xx-xx|xx+xx/J:1_2/K:1+1-2",
        "xx^sil-k+a=N/A:-1+1+2/B:xx-xx_xx/C:02_xx+xx/D:xx+xx_xx/E:xx_xx!xx_xx-xx"
        "/F:2_0#0_xx@1_1|1_2/G:xx_xx%xx_xx_xx/H:xx_xx/I:1-2@1+1&1-1|1+2/J:xx_xx/K:1+1-2",
        "sil^k-a+N=sil/A:-1+1+2/B:xx-xx_xx/C:02_xx+xx/D:xx+xx_xx/E:xx_xx!xx_xx-xx"
        "/F:2_0#0_xx@1_1|1_2/G:xx_xx%xx_xx_xx/H:xx_xx/I:1-2@1+1&1-1|1+2/J:xx_xx/K:1+1-2",
        "k^a-N+sil=xx/A:0+2+1/B:xx-xx_xx/C:02_xx+xx/D:xx+xx_xx/E:xx_xx!xx_xx-xx"
        "/F:2_0#0_xx@1_1|1_2/G:xx_xx%xx_xx_xx/H:xx_xx/I:1-2@1+1&1-1|1+2/J:xx_xx/K:1+1-2",
        "a^N-sil+xx=xx/A:xx+xx+xx/B:02-xx_xx/C:xx_xx+xx/D:xx+xx_xx/E:2_0!0_xx-xx"
        "/F:xx_xx#xx_xx@xx_xx|xx_xx/G:xx_xx%xx_xx_xx/H:1_2/I:xx-xx@xx+xx&xx-xx|xx+xx/J:xx_xx/K:1+1-2",
    };
    EXPECT_EQ(lines, expected);
}

// The phoneme fields of each line, and each mora's place: a held vowel and
// its closure are the mora of their note.
TEST(LabelsTest, NamesNeighboursAndMorae) {
    const std::vector<SungPhoneme> p = PhonemesOf(UtteranceNotes({"か", "っ", "ぱ"}));
    const std::vector<std::string> lines = LabelLines(p);
    // For mora 2 of 3 the A field is -1+2+2: place less count, place from the start, place from
    // the end. The held a and cl both carry it.
    const char* const expected[] = {
        "xx^xx-sil+k=a/A:xx+xx+xx", "xx^sil-k+a=a/A:-2+1+3", "sil^k-a+a=cl/A:-2+1+3",
        "k^a-a+cl=p/A:-1+2+2",      "a^a-cl+p=a/A:-1+2+2",   "a^cl-p+a=sil/A:0+3+1",
        "cl^p-a+sil=xx/A:0+3+1",    "p^a-sil+xx=xx/A:xx+xx+xx",
    };
    // Stops the test on a mismatch, since the loop indexes both lists together.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].substr(0, lines[i].find("/B:")), expected[i]);
        char line[kContextLabelCapacity];
        // A line made singly must equal the one from the whole text, without the newline, and its
        // length is the value returned.
        EXPECT_EQ(PutContextLabel(line, p.data(), p.size(), i), lines[i].size());
        EXPECT_EQ(line, lines[i]);
    }
    // An index just past the closing silence returns 0 and leaves the buffer as it was.
    char line[kContextLabelCapacity] = "untouched";
    EXPECT_EQ(PutContextLabel(line, p.data(), p.size(), lines.size()), 0u);
    EXPECT_STREQ(line, "untouched");
}

// An utterance longer than two digits can count keeps every field to two, and
// every line within kContextLabelCapacity even with the longest names.
TEST(LabelsTest, CapsLongUtterances) {
    const std::vector<SungPhoneme> p = PhonemesOf(UtteranceNotes(std::vector<std::string>(150, "きゃ")));
    const std::vector<std::string> lines = LabelLines(p);
    // 150 notes of two phonemes each, plus the two silences.
    ASSERT_EQ(lines.size(), 302u);
    // The first mora would give 1 - 150 = -149 and 150 from the end, so both are held at two
    // digits.
    EXPECT_NE(lines[1].find("/A:-99+1+99/"), std::string::npos) << lines[1];
    EXPECT_NE(lines[300].find("/A:0+99+1/"), std::string::npos) << lines[300];
    EXPECT_NE(lines[150].find("/F:99_0#0_xx@1_1|1_99/"), std::string::npos) << lines[150];
    EXPECT_NE(lines[301].find("/K:1+1-99"), std::string::npos) << lines[301];
    // Strictly less, which leaves room for the terminator.
    for (const std::string& line : lines) EXPECT_LT(line.size(), kContextLabelCapacity);

    const std::size_t size = PutContextLabels(nullptr, 0, p.data(), p.size());
    // One byte short of the need: the full size is still returned and not even the lines that
    // would fit are written.
    std::string text(size - 1, 'x');
    EXPECT_EQ(PutContextLabels(text.data(), text.size(), p.data(), p.size()), size);
    EXPECT_EQ(text, std::string(size - 1, 'x'));
}

// Each name a reading, a closure or a label can give is a phoneme the
// bundled voice's trees ask about, as "*-name+*" for the phoneme itself.
TEST(LabelsTest, NamesOnlyTheVoicesPhonemes) {
    const std::string bytes = ReadBytes(RANDOMSONG_VOICE_FILE);
    ASSERT_FALSE(bytes.empty()) << RANDOMSONG_VOICE_FILE;
    for (std::size_t i = 0; i < kSungPhonemeCount; ++i) {
        SCOPED_TRACE(kSungPhonemeNames[i]);
        // The signs around the name are part of the search, so k is not found merely because ky is
        // there.
        EXPECT_NE(bytes.find(std::string("\"*-") + kSungPhonemeNames[i] + "+*\""), std::string::npos);
    }
}
