// The voice's steps that need no engine: the check of a voice file, the
// WAV encoder, the timing of an utterance's phonemes, the pitch curve and
// the filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/testkit.h"
#include "voice/pitch_curve.h"
#include "voice/sound.h"
#include "voice/syllable_phonemes.h"
#include "voice/utterance_timing.h"
#include "voice/voice_file.h"
#include "voice/voice_models.h"
#include "voice/voice_texts.h"
#include "voice/wav_writer.h"

namespace {

std::string RealVoice() {
    return ReadBytes(RANDOMSONG_VOICE_FILE);
}

VoiceFault Check(const std::string& bytes, VoiceFacts* facts) {
    return CheckVoiceBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           static_cast<std::uint32_t>(bytes.size()), kSungPhonemeNames, kSungPhonemeCount,
                           facts);
}

// text with every from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    EXPECT_NE(text.find(from), std::string::npos) << from;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(VoiceFile, TheBundledVoiceFits) {
    VoiceFacts facts = {};
    ASSERT_EQ(Check(RealVoice(), &facts), kVoiceFit) << VoiceRefusal("voice", kVoiceUnfit, facts, kEnglish);
    EXPECT_EQ(facts.samplingRate, 48000u);
    EXPECT_EQ(facts.framePeriod, 240u);
    EXPECT_EQ(facts.stateCount, 5u);
    EXPECT_EQ(facts.streamCount, 3u);
    EXPECT_EQ(facts.dataOffset, RealVoice().find("[DATA]\n") + 7);
}

TEST(VoiceFile, FaultsOfHeaderAndData) {
    const std::string voice = RealVoice();
    const std::size_t data = voice.find("[DATA]\n") + 7;
    struct Case {
        const char* name;
        std::string bytes;
        VoiceFault fault;
        const char* phoneme;  // the one it lacks, for kVoiceUnfit
    };
    const Case cases[] = {
        {"the fuzz target's seed, two streams", ReadBytes(SourcePath("tests/fuzz/voice-corpus/two-streams")),
         kVoiceFit, ""},
        {"empty", "", kVoiceEmpty, ""},
        {"text", "hello, world\n", kVoiceNotAVoice, ""},
        {"a header cut short", voice.substr(0, data / 2), kVoiceTruncated, ""},
        {"the data cut short", voice.substr(0, data + 100), kVoiceTruncated, ""},
        {"the last byte missing", voice.substr(0, voice.size() - 1), kVoiceTruncated, ""},
        {"a line longer than the engine reads", Replaced(voice, "COMMENT:", "COMMENT:" + std::string(1100, 'x')),
         kVoiceNotAVoice, ""},
        {"a range backwards", Replaced(voice, "DURATION_PDF:0-9803", "DURATION_PDF:9803-0"), kVoiceNotAVoice, ""},
        {"a range without its end", Replaced(voice, "DURATION_PDF:0-9803", "DURATION_PDF:0-"), kVoiceNotAVoice, ""},
        {"a signed number", Replaced(voice, "NUM_STATES:5", "NUM_STATES:-5"), kVoiceNotAVoice, ""},
        {"a stream's part missing", Replaced(voice, "STREAM_TREE[LF0]:", "STREAM_TREX[LF0]:"), kVoiceNotAVoice, ""},
        {"another frame period", Replaced(voice, "FRAME_PERIOD:240", "FRAME_PERIOD:80"), kVoiceUnfit, ""},
        {"another language's labels", Replaced(voice, "HTS_TTS_JPN", "HTS_TTS_ENG"), kVoiceUnfit, ""},
        {"the log F0 not second", Replaced(voice, "STREAM_TYPE:MCP,LF0,LPF", "STREAM_TYPE:LF0,MCP,LPF"),
         kVoiceUnfit, ""},
        {"a phoneme it lacks", Replaced(voice, "\"*^ts-*\"", "\"*^xx-*\""), kVoiceUnfit, "ts"},
        {"the spectrum's OPTION missing", Replaced(voice, "OPTION[MCP]:ALPHA=0.55\n", ""), kVoiceNotAVoice, ""},
        {"a key given twice", Replaced(voice, "NUM_STATES:5\n", "NUM_STATES:5\nNUM_STATES:6\n"), kVoiceNotAVoice, ""},
        {"a flag neither 0 nor 1", Replaced(voice, "IS_MSD[LPF]:0", "IS_MSD[LPF]:2"), kVoiceNotAVoice, ""},
        {"a stream named twice", Replaced(voice, "STREAM_TYPE:MCP,LF0,LPF", "STREAM_TYPE:MCP,LF0,MCP"),
         kVoiceNotAVoice, ""},
        {"an ALPHA out of range", Replaced(voice, "ALPHA=0.55", "ALPHA=1.55"), kVoiceUnfit, ""},
        {"a leaf past its PDFs", Replaced(voice, "\"mgc_s2_183\"", "\"mgc_s2_984\""), kVoiceDamaged, ""},
        {"a duration leaf past its PDFs", Replaced(voice, "\"dur_s2_245\"", "\"dur_s2_246\""), kVoiceDamaged, ""},
        {"a window wider than it holds", Replaced(voice, "3 -0.5 0.0 0.5\n", "5 -0.5 0.0 0.5\n"), kVoiceDamaged, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceFacts facts = {};
        EXPECT_EQ(Check(c.bytes, &facts), c.fault);
        if (c.fault == kVoiceUnfit) {
            EXPECT_NE(facts.misfit, kMisfitNone);
            EXPECT_STREQ(facts.phoneme, c.phoneme);
        }
    }
}

VoiceBytes BytesOf(const std::string& text) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(text.data());
    return {at, at + text.size()};
}

// PDFs as the engine reads them: a little-endian count for each tree, then
// floats floats of each PDF (all 0, their value does not matter here).
std::string Pdfs(const std::vector<std::uint32_t>& counts, std::size_t floats) {
    std::string bytes;
    std::size_t pdfs = 0;
    for (const std::uint32_t count : counts) {
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(count >> shift & 0xFF);
        pdfs += count;
    }
    return bytes + std::string(pdfs * floats * 4, '\0');
}

TEST(VoiceModels, TreesAndPdfsAsTheEngineReadsThem) {
    const std::string question = "QS Q { \"*^a-*\",\"*^i-*\" }\n";
    const std::string tree = question + "{*}[2]\n{\n 0 Q -1 \"x_2\"\n -1 Q \"x_1\" \"x_3\"\n}\n";
    const std::string pdfs = Pdfs({3}, 2);
    struct Case {
        const char* name;
        std::string tree;
        std::string pdf;
        ModelShape shape;
        bool holds;
    };
    const ModelShape one = {1, 1, false, 1};
    const Case cases[] = {
        {"a tree of nodes", tree, pdfs, one, true},
        {"a single leaf", "{*}[2]\n \"x_1\"\n", Pdfs({1}, 2), one, true},
        {"no tree: one PDF for all", "", Pdfs({1}, 2), one, true},
        {"voicing: one float more", tree, Pdfs({3}, 3), {1, 1, true, 1}, true},
        {"a tree for each state", question + "{*}[2]\n \"x_1\"\n{*}[3]\n \"x_1\"\n", Pdfs({1, 1}, 2),
         {1, 1, false, 2}, true},
        {"a leaf past its PDFs", Replaced(tree, "x_3", "x_4"), pdfs, one, false},
        {"a leaf of PDF 0", Replaced(tree, "x_3", "x_0"), pdfs, one, false},
        {"a leaf without a number", Replaced(tree, "x_3", "x_"), pdfs, one, false},
        {"a single leaf of digits alone", "{*}[2]\n 12\n", Pdfs({12}, 2), one, false},
        {"a node named but never defined", Replaced(tree, "\"x_1\"", "-2"), pdfs, one, false},
        {"a node defined twice", Replaced(tree, "}\n", " -1 Q \"x_1\" \"x_2\"\n}\n"), pdfs, one, false},
        {"a node defined before it is named", Replaced(tree, " 0 Q -1", " -1 Q -1"), pdfs, one, false},
        {"a node id that is not a number", Replaced(tree, " -1 Q \"x_1\"", " -1x Q \"x_1\""), pdfs, one, false},
        {"a question never asked", Replaced(tree, " -1 Q ", " -1 R "), pdfs, one, false},
        {"a quote left open", Replaced(tree, "\"x_3\"\n}", "\"x_3\n}"), pdfs, one, false},
        {"a token past the engine's buffer", Replaced(tree, "\"*^i-*\"", "\"" + std::string(1100, 'i') + "\""), pdfs,
         one, false},
        {"a pattern of many stars", Replaced(tree, "\"*^i-*\"", "\"*a*b*c*d*\""), pdfs, one, false},
        {"a tree's name without its }", Replaced(tree, "{*}[2]", "{*[2]"), pdfs, one, false},
        {"a state without a tree", tree, pdfs, {1, 1, false, 2}, false},
        {"a tree for some labels only", Replaced(tree, "{*}[2]", "{*^a-*}[2]"), pdfs, one, false},
        {"a tree cut short", tree.substr(0, tree.size() - 2), pdfs, one, false},
        {"PDFs short of their count", tree, pdfs.substr(0, pdfs.size() - 4), one, false},
        {"PDFs with bytes to spare", tree, pdfs + std::string(4, '\0'), one, false},
        {"a count of 0", "", Pdfs({0}, 2), one, false},
        {"a count of 0xFFFFFFFF", tree, Pdfs({0xFFFFFFFFu}, 0) + std::string(24, '\0'), one, false},
        {"a vector length past the limit", tree, Pdfs({3}, 2 * (kVoiceMaxVectorLength + 1)),
         {kVoiceMaxVectorLength + 1, 1, false, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckModel(BytesOf(c.tree), BytesOf(c.pdf), c.shape), c.holds);
    }
}

TEST(VoiceModels, WindowsAndOptions) {
    struct Case {
        const char* text;
        bool (*check)(VoiceBytes);
        bool holds;
    };
    const Case cases[] = {
        {"1 1.0\n", CheckWindow, true},
        {"3 -0.5 0.0 0.5\n", CheckWindow, true},
        {"3 -0.5 0.0\n", CheckWindow, false},            // fewer coefficients than it says
        {"2 -0.5 0.5\n", CheckWindow, false},            // even
        {"99999999 1.0\n", CheckWindow, false},          // past kVoiceMaxWindowWidth
        {"-1 1.0\n", CheckWindow, false},
        {"ALPHA=0.55", CheckSpectrumOption, true},
        {"", CheckSpectrumOption, true},
        {"GAMMA=0,LN_GAIN=1,ALPHA=-0.42", CheckSpectrumOption, true},
        {"ALPHA=1.5", CheckSpectrumOption, false},
        {"GAMMA=100000", CheckSpectrumOption, false},
        {"\"*-sil+*\",\"*-pau+*\"", CheckGvOffContext, true},
        {"\"*-sil+*", CheckGvOffContext, false},  // a quote the engine would read past its end for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.check(BytesOf(c.text)), c.holds);
    }
    EXPECT_FALSE(CheckGvOffContext(BytesOf("\"" + std::string(1100, 'a') + "\"")));
}

// Each fault's own words, found by its value, in both languages; a row
// taken by position would give a neighbour's.
TEST(VoiceTexts, EachFaultSaysItsOwnReason) {
    struct Case {
        const char* name;
        VoiceFault fault;
        VoiceMisfit misfit;
        const char* phoneme;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {"missing", kVoiceMissing, kMisfitNone, "", "the voice v.htsvoice cannot be opened",
         "声 v.htsvoice を開けません"},
        {"empty", kVoiceEmpty, kMisfitNone, "", "the voice v.htsvoice is empty", "声 v.htsvoice は空です"},
        {"too large", kVoiceTooLarge, kMisfitNone, "", "the voice v.htsvoice is too large to be a voice",
         "声 v.htsvoice は声にしては大きすぎます"},
        {"not a voice", kVoiceNotAVoice, kMisfitNone, "", "the voice v.htsvoice is not a voice (an .htsvoice file)",
         "声 v.htsvoice は声のファイル（.htsvoice）ではありません"},
        {"truncated", kVoiceTruncated, kMisfitNone, "",
         "the voice v.htsvoice is cut short (truncated): its header declares data past its end",
         "声 v.htsvoice は途中で切れています：ヘッダーが、ファイルの終わりより先にデータがあると言っています"},
        {"another rate", kVoiceUnfit, kMisfitRate, "",
         "the voice v.htsvoice cannot sing the song: its sampling rate or frame period is not 48000 Hz and 240 "
         "samples",
         "声 v.htsvoice ではこの歌を歌えません：標本化周波数かフレーム周期が 48000 Hz と 240 サンプルではありません"},
        {"other labels", kVoiceUnfit, kMisfitLabels, "",
         "the voice v.htsvoice cannot sing the song: its labels are not in the Japanese full-context format",
         "声 v.htsvoice ではこの歌を歌えません：ラベルが日本語のフルコンテキストの形式ではありません"},
        {"no log F0", kVoiceUnfit, kMisfitPitch, "",
         "the voice v.htsvoice cannot sing the song: its second stream is not a log F0 of one value with voicing",
         "声 v.htsvoice ではこの歌を歌えません：二つ目のストリームが、有声か無声かを持つ一つの値の対数 F0 ではありません"},
        {"a phoneme it lacks", kVoiceUnfit, kMisfitPhoneme, "ky",
         "the voice v.htsvoice cannot sing the song: it lacks a phoneme (ky)",
         "声 v.htsvoice ではこの歌を歌えません：音素が足りません（ky）"},
        {"an option out of range", kVoiceUnfit, kMisfitSpectrum, "",
         "the voice v.htsvoice cannot sing the song: its spectrum's GAMMA or ALPHA is out of range",
         "声 v.htsvoice ではこの歌を歌えません：スペクトルの GAMMA か ALPHA が範囲の外です"},
        {"damaged", kVoiceDamaged, kMisfitNone, "",
         "the voice v.htsvoice is damaged: its trees, PDFs or windows do not hold together",
         "声 v.htsvoice は壊れています：木、PDF、窓のどれかが食い違っています"},
        {"not a file", kVoiceNotAFile, kMisfitNone, "",
         "the voice v.htsvoice is not a file (a folder, a pipe or a device)",
         "声 v.htsvoice はファイルではありません（フォルダー、パイプ、デバイス）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceFacts facts = {};
        facts.misfit = c.misfit;
        std::strcpy(facts.phoneme, c.phoneme);
        EXPECT_EQ(VoiceRefusal("v.htsvoice", c.fault, facts, kEnglish), c.english);
        EXPECT_EQ(VoiceRefusal("v.htsvoice", c.fault, facts, kJapanese), c.japanese);
    }
    EXPECT_EQ(VoiceNotLoaded("v.htsvoice", kEnglish),
              "the voice v.htsvoice passed the check, but the engine could not load it");
}

TEST(VoiceFile, ReadsAFileWholeOrSaysWhy) {
    ScratchDir dir;
    std::uint32_t size = 1;
    VoiceFault fault = kVoiceFit;
    EXPECT_EQ(ReadVoiceFile("none.htsvoice", &size, &fault), nullptr);
    EXPECT_EQ(fault, kVoiceMissing);
    WriteBytes("empty.htsvoice", "");
    EXPECT_EQ(ReadVoiceFile("empty.htsvoice", &size, &fault), nullptr);
    EXPECT_EQ(fault, kVoiceEmpty);
    std::filesystem::create_directory("folder.htsvoice");
    EXPECT_EQ(ReadVoiceFile("folder.htsvoice", &size, &fault), nullptr);
    EXPECT_EQ(fault, kVoiceNotAFile);
    WriteBytes("some.htsvoice", "[GLOBAL]\n");
    std::uint8_t* bytes = ReadVoiceFile("some.htsvoice", &size, &fault);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(fault, kVoiceFit);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "[GLOBAL]\n");
    std::free(bytes);
}

TEST(WavWriter, HeaderAndSamplesLittleEndian) {
    std::uint8_t wav[kWavHeaderSize + 6];
    const std::int16_t samples[] = {1, -2, 0x1234};
    ASSERT_EQ(PutWavHeader(nullptr, 3, 48000), kWavHeaderSize);
    std::uint32_t n = PutWavHeader(wav, 3, 48000);
    n += PutWavSamples(wav + n, samples, 3);
    EXPECT_EQ(n, WavSize(3));
    const std::string expected = std::string("RIFF\x2A\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24) +
                                 std::string("\x80\xBB\0\0\0\x77\x01\0\x02\0\x10\0data\x06\0\0\0", 20) +
                                 std::string("\x01\0\xFE\xFF\x34\x12", 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(wav), n), expected);
}

// A score of notes at the given onsets (ticks), each 60 ticks long, at
// 120 ticks a quarter and 600 ms a quarter: a tick is 5 ms, a frame.
SongScore MakeScore(const std::vector<std::uint32_t>& onsets) {
    SongScore score = {};
    score.complete = true;
    score.tempo = 600000;
    for (std::uint32_t onset : onsets) {
        ScoreNote& note = score.notes[score.noteCount++];
        note.pitch = static_cast<std::uint8_t>(60 + score.noteCount);
        note.onset = onset;
        note.ticks = 60;
    }
    return score;
}

SungPhoneme Phoneme(const char* name, std::uint16_t note, PhonemeRole role) {
    SungPhoneme p = {};
    std::strncpy(p.name, name, sizeof p.name - 1);
    p.note = note;
    p.role = role;
    return p;
}

TEST(UtteranceTiming, UtterancesLieEndToEndAcrossTheRests) {
    // Two notes, a rest of 120 ticks, one note, a rest of 60, one note.
    const SongScore score = MakeScore({0, 60, 240, 360});
    Utterance u[4] = {};
    ASSERT_EQ(SplitUtterances(score, u), 3u);
    EXPECT_EQ(SongFrames(score), 420);
    const Utterance expected[] = {{0, 2, -kEdgeFrames, 150}, {2, 1, 150, 315}, {3, 1, 315, 420 + kEdgeFrames}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(u[i].firstNote, expected[i].firstNote);
        EXPECT_EQ(u[i].noteCount, expected[i].noteCount);
        EXPECT_EQ(u[i].begin, expected[i].begin);
        EXPECT_EQ(u[i].end, expected[i].end);
    }
}

TEST(UtteranceTiming, VowelsOnTheirOnsetsConsonantsBefore) {
    const SongScore score = MakeScore({0, 60, 120, 300, 360});
    Utterance u[5] = {};
    ASSERT_EQ(SplitUtterances(score, u), 2u);
    struct Case {
        const char* name;
        Utterance utterance;
        std::vector<SungPhoneme> phonemes;
        std::vector<std::uint32_t> predicted;
        std::vector<std::int32_t> starts;  // and the last note's end
    };
    const Case cases[] = {
        {"the song's first consonant at 0, its vowel after it; the next within half a note",
         u[0],
         {Phoneme("k", 0, kConsonant), Phoneme("a", 0, kVowel), Phoneme("s", 1, kConsonant),
          Phoneme("a", 1, kVowel), Phoneme("N", 2, kVowel)},
         {12, 30, 40, 30, 30},
         {0, 12, 30, 60, 120, 180}},
        {"a closure and a consonant share half of the geminate's note",
         u[0],
         {Phoneme("a", 0, kVowel), Phoneme("a", 1, kHold), Phoneme("cl", 1, kClosure),
          Phoneme("t", 2, kConsonant), Phoneme("a", 2, kVowel)},
         {30, 30, 20, 20, 30},
         {0, 60, 90, 105, 120, 180}},
        {"after a rest, half of the rest; a closure at the end before the note's end",
         u[1],
         {Phoneme("ch", 0, kConsonant), Phoneme("a", 0, kVowel), Phoneme("a", 1, kHold),
          Phoneme("cl", 1, kClosure)},
         {20, 30, 30, 10},
         {280, 300, 360, 410, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> starts(c.phonemes.size() + 1);
        PlacePhonemes(score, c.utterance, c.phonemes.data(), c.phonemes.size(), c.predicted.data(),
                      starts.data());
        EXPECT_EQ(starts, c.starts);
    }
}

TEST(PitchCurve, EachNoteAnOctaveDownWithAGlideIntoIt) {
    const SongScore score = MakeScore({0, 60});
    const Utterance u = {0, 2, 0, 120};
    std::vector<double> curve(120);
    PutPitchCurve(curve.data(), score, u, kDefaultOctave);
    EXPECT_NEAR(curve[0], std::log(440.0 * std::pow(2.0, (61 - 12 - 69) / 12.0)), 1e-12);
    EXPECT_NEAR(curve[55], curve[0], 1e-12);
    EXPECT_NEAR(curve[65], NoteLogF0(62, -1), 1e-12);
    // Halfway through the glide, halfway between the notes; rising throughout.
    EXPECT_NEAR((curve[59] + curve[60]) / 2, (NoteLogF0(61, -1) + NoteLogF0(62, -1)) / 2, 1e-12);
    for (int f = 56; f < 64; ++f) EXPECT_LT(curve[f], curve[f + 1]) << f;
    EXPECT_NEAR(NoteLogF0(69, 0), std::log(440.0), 1e-12);
}

TEST(Sound, TheFilterBlocksDcAndRunsAcrossUtterances) {
    std::vector<double> in(48000, 1000.0);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] += 8000.0 * std::sin(2 * 3.141592653589793 * 220 * static_cast<double>(i) / 48000);
    std::vector<std::int16_t> whole(in.size());
    std::vector<std::int16_t> parts(in.size());
    SoundFilter filter = {};
    PutSound(&filter, in.data(), in.size(), whole.data());
    filter = SoundFilter{};
    PutSound(&filter, in.data(), 1000, parts.data());
    PutSound(&filter, in.data() + 1000, in.size() - 1000, parts.data() + 1000);
    EXPECT_EQ(whole, parts);
    double sum = 0;
    for (std::size_t i = 24000; i < whole.size(); ++i) sum += whole[i];
    EXPECT_LT(std::fabs(sum / 24000), 1.0);  // the offset of 1000 is gone
}

}  // namespace
