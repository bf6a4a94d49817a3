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
    EXPECT_EQ(fault, kVoiceMissing);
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
