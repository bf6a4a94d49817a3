// The voice's steps that need no engine: the check of a voice file, the
// WAV encoder, the timing of an utterance's phonemes, the pitch curve, the
// vowels' levels, the filter and the limiter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/testkit.h"
#include "voice/limiter.h"
#include "voice/pitch_curve.h"
#include "voice/sound.h"
#include "voice/syllable_phonemes.h"
#include "voice/utterance_timing.h"
#include "voice/voice_file.h"
#include "voice/voice_models.h"
#include "voice/voice_texts.h"
#include "voice/vowel_levels.h"
#include "voice/wav_writer.h"

namespace {

// Reads the file afresh on each call, from the path the build defines.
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
    // A case whose text is absent from the voice would go on testing the unchanged voice, so a
    // missing from is reported at once.
    EXPECT_NE(text.find(from), std::string::npos) << from;
    // The search resumes after the inserted text. COMMENT: is replaced by text that begins with
    // COMMENT: itself, so starting again at the same place would never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(VoiceFile, TheBundledVoiceFits) {
    VoiceFacts facts = {};
    // Stops here on a fault, since the facts below mean something only for a voice that fits.
    ASSERT_EQ(Check(RealVoice(), &facts), kVoiceFit) << VoiceRefusal("voice", kVoiceUnfit, facts, kEnglish);
    // 240 samples at 48000 a second make a frame of 5 ms, the step that the timing and pitch tests
    // count in.
    EXPECT_EQ(facts.samplingRate, 48000u);
    EXPECT_EQ(facts.framePeriod, 240u);
    EXPECT_EQ(facts.stateCount, 5u);
    EXPECT_EQ(facts.streamCount, 3u);
    // The marker line is 7 bytes long with its line end, and the offset counts from the start of
    // the file.
    EXPECT_EQ(facts.dataOffset, RealVoice().find("[DATA]\n") + 7);
}

TEST(VoiceFile, FaultsOfHeaderAndData) {
    const std::string voice = RealVoice();
    // The same sum gives the place to cut at: half of it lies inside the header, and 100 bytes
    // more lies just inside the data.
    const std::size_t data = voice.find("[DATA]\n") + 7;
    struct Case {
        const char* name;
        std::string bytes;
        VoiceFault fault;
        const char* phoneme;  // the one it lacks, for kVoiceUnfit
    };
    // Each row changes one thing in a voice that fits, so the fault can come from nothing else.
    // Changes inside the data, such as ts to xx or mgc_s2_183 to mgc_s2_984, keep the length, so
    // that the header's byte ranges still point at the same parts. Changes to the header may
    // lengthen it, since the data is found by its marker.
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
        // An unfit voice also says in what way. The phoneme is filled in only for the row that
        // lacks one and has to be empty in the others.
        if (c.fault == kVoiceUnfit) {
            EXPECT_NE(facts.misfit, kMisfitNone);
            EXPECT_STREQ(facts.phoneme, c.phoneme);
        }
    }
}

// The result points into text and copies nothing, so text has to live until the check returns. A
// temporary in the same call does, since it lasts to the end of the full expression.
VoiceBytes BytesOf(const std::string& text) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(text.data());
    return {at, at + text.size()};
}

// PDFs as the engine reads them: a little-endian count for each tree, then
// floats floats of each PDF (all 0, their value does not matter here).
std::string Pdfs(const std::vector<std::uint32_t>& counts, std::size_t floats) {
    // The counts come first, one for each tree, and then the floats of all trees together.
    // Pdfs({3}, 2) is 4 bytes of count and 3 * 2 * 4 of zeros, 28 in all.
    std::string bytes;
    std::size_t pdfs = 0;
    for (const std::uint32_t count : counts) {
        // The lowest byte goes first. The shift binds tighter than the mask, so this takes one
        // byte of count at a time.
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(count >> shift & 0xFF);
        pdfs += count;
    }
    return bytes + std::string(pdfs * floats * 4, '\0');
}

TEST(VoiceModels, TreesAndPdfsAsTheEngineReadsThem) {
    // The question has two patterns. Several cases break the second one and leave the first as it
    // is.
    const std::string question = "QS Q { \"*^a-*\",\"*^i-*\" }\n";
    // Node 0 leads to node -1 or leaf x_2, and node -1 to leaves x_1 and x_3. The leaves number
    // the PDFs from 1, so this tree needs exactly the three that pdfs holds.
    const std::string tree = question + "{*}[2]\n{\n 0 Q -1 \"x_2\"\n -1 Q \"x_1\" \"x_3\"\n}\n";
    const std::string pdfs = Pdfs({3}, 2);
    struct Case {
        const char* name;
        std::string tree;
        std::string pdf;
        ModelShape shape;
        bool holds;
    };
    // The first value is the vector length, the third says whether there is voicing and the last
    // is the number of states. A PDF of length 1 takes two floats, or three with voicing.
    const ModelShape one = {1, 1, false, 1};
    // The size has to match exactly: with 28 bytes right, both 24 and 32 are refused. The digits
    // alone row has twelve PDFs, so 12 would be in range and only the form of the name is at
    // fault. For the count of 0xFFFFFFFF, Pdfs gets 0 floats so that it builds just the count; the
    // 24 zero bytes added are what three PDFs would need.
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
    // Trees and PDFs are judged together with the shape, since a leaf number or a byte count is
    // right only in relation to the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckModel(BytesOf(c.tree), BytesOf(c.pdf), c.shape), c.holds);
    }
}

TEST(VoiceModels, WindowsAndOptions) {
    struct Case {
        const char* text;
        // One table serves three checks, because they share this signature.
        bool (*check)(VoiceBytes);
        bool holds;
    };
    // A window gives an odd width and then that many coefficients. An option may be empty or leave
    // out ALPHA, but a value that is given must be in range: 0.55 and -0.42 pass where 1.5 does
    // not.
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
    // The quotes are closed here, so the length of 1100 alone is the reason to refuse, as for the
    // long token in the trees.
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
    // The misfit matters only with kVoiceUnfit, where it picks the words after the colon; the
    // other faults carry kMisfitNone. Only the lacking phoneme adds a name, as in (ky).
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
        // The facts are filled by hand, so the texts are tested without a voice that has the
        // fault.
        VoiceFacts facts = {};
        facts.misfit = c.misfit;
        // The names in the table are at most two letters, short enough for the field.
        std::strcpy(facts.phoneme, c.phoneme);
        EXPECT_EQ(VoiceRefusal("v.htsvoice", c.fault, facts, kEnglish), c.english);
        EXPECT_EQ(VoiceRefusal("v.htsvoice", c.fault, facts, kJapanese), c.japanese);
    }
    // Not one of the faults: the check found nothing, and the engine still refused.
    EXPECT_EQ(VoiceNotLoaded("v.htsvoice", kEnglish),
              "the voice v.htsvoice passed the check, but the engine could not load it");
}

TEST(VoiceFile, ReadsAFileWholeOrSaysWhy) {
    ScratchDir dir;
    std::uint32_t size = 1;
    // Starts as kVoiceFit, so the first refusal shows that the fault is really written.
    VoiceFault fault = kVoiceFit;
    EXPECT_EQ(ReadVoiceFile("none.htsvoice", &size, &fault), nullptr);
    EXPECT_EQ(fault, kVoiceMissing);
    WriteBytes("empty.htsvoice", "");
    EXPECT_EQ(ReadVoiceFile("empty.htsvoice", &size, &fault), nullptr);
    EXPECT_EQ(fault, kVoiceEmpty);
    // A folder can exist under a voice's name, and it has to be told apart from a missing file.
    std::filesystem::create_directory("folder.htsvoice");
    EXPECT_EQ(ReadVoiceFile("folder.htsvoice", &size, &fault), nullptr);
    EXPECT_EQ(fault, kVoiceNotAFile);
    // One heading line is no voice, yet it is read without a fault: reading only fetches the
    // bytes, and judging them is left to CheckVoiceBytes.
    WriteBytes("some.htsvoice", "[GLOBAL]\n");
    std::uint8_t* bytes = ReadVoiceFile("some.htsvoice", &size, &fault);
    ASSERT_NE(bytes, nullptr);
    // The call before left kVoiceNotAFile here, so success has to set the fault back.
    EXPECT_EQ(fault, kVoiceFit);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "[GLOBAL]\n");
    // The bytes belong to the caller and are released with free.
    std::free(bytes);
}

TEST(WavWriter, HeaderAndSamplesLittleEndian) {
    // Room for the header and three samples of two bytes each.
    std::uint8_t wav[kWavHeaderSize + 6];
    const std::int16_t samples[] = {1, -2, 0x1234};
    // Measured with a null buffer first. The ASSERT stops the test before anything is written if
    // the header would not have the size that wav was given.
    ASSERT_EQ(PutWavHeader(nullptr, 3, 48000), kWavHeaderSize);
    std::uint32_t n = PutWavHeader(wav, 3, 48000);
    n += PutWavSamples(wav + n, samples, 3);
    EXPECT_EQ(n, WavSize(3));
    // The lengths 24, 20 and 6 are spelled out because the literals contain zero bytes. 0x2A is
    // 42, the 36 header bytes after the size field plus 6 of samples. 80 BB is 48000, 00 77 01 is
    // 96000 bytes a second, then come 2 bytes a sample and 16 bits. -2 becomes FE FF.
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
        // noteCount has already gone up on the line before, so the first note is 61 and each later
        // one a semitone higher. The pitch curve tests measure from that 61.
        note.pitch = static_cast<std::uint8_t>(60 + score.noteCount);
        note.onset = onset;
        note.ticks = 60;
    }
    return score;
}

SungPhoneme Phoneme(const char* name, std::uint16_t note, PhonemeRole role) {
    SungPhoneme p = {};
    // Copies one byte less than the field holds. As p starts zeroed, the name always ends with a
    // zero.
    std::strncpy(p.name, name, sizeof p.name - 1);
    // The index counts from the utterance's first note, not from the song's: note 0 in the second
    // utterance below is the song's fourth note.
    p.note = note;
    p.role = role;
    return p;
}

TEST(UtteranceTiming, UtterancesLieEndToEndAcrossTheRests) {
    // Two notes, a rest of 120 ticks, one note, a rest of 60, one note.
    const SongScore score = MakeScore({0, 60, 240, 360});
    // Four places for four notes, enough even if each note were an utterance of its own.
    Utterance u[4] = {};
    ASSERT_EQ(SplitUtterances(score, u), 3u);
    // The last note starts at 360 and lasts 60. The edge frames around the song are not counted.
    EXPECT_EQ(SongFrames(score), 420);
    // The border lies a quarter of the way into the rest: 120 + 120 / 4 is 150, and 300 + 60 / 4
    // is 315. So each utterance ends where the next begins, and no frame is sung twice or left
    // out.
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
    // The first three notes run to 180 without a gap, and a rest of 120 follows before the last
    // two. That gives one utterance at the song's start and one after a rest.
    const SongScore score = MakeScore({0, 60, 120, 300, 360});
    Utterance u[5] = {};
    ASSERT_EQ(SplitUtterances(score, u), 2u);
    struct Case {
        const char* name;
        Utterance utterance;
        std::vector<SungPhoneme> phonemes;
        // In frames. These are wishes for the consonants and closures; a vowel lasts until the
        // next phoneme starts, whatever was predicted for it.
        std::vector<std::uint32_t> predicted;
        std::vector<std::int32_t> starts;  // and the last note's end
    };
    // In the first row nothing can start before 0, so k takes 0 to 12 and pushes its vowel late.
    // The s asks for 40 frames but gets half of the 60 of the note before, so it starts at 60 -
    // 30. In the second, cl and t ask for 20 each; 40 is over the half, so they share 30 as 15 and
    // 15 and start at 90 and 105.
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
        // One place more than there are phonemes, for the end of the last note. In the third row
        // ch may use up to half of the rest of 120, so its 20 frames fit whole and it starts at
        // 280; the closing cl starts at 420 - 10.
        std::vector<std::int32_t> starts(c.phonemes.size() + 1);
        PlacePhonemes(score, c.utterance, c.phonemes.data(), c.phonemes.size(), c.predicted.data(),
                      starts.data());
        EXPECT_EQ(starts, c.starts);
    }
}

// The pitch curve of utterance u of score, in cents from MIDI note 61 an
// octave down, with the fluctuation that seed gives.
std::vector<double> CurveCents(const SongScore& score, const Utterance& u, std::uint32_t seed) {
    // One value for each frame of the utterance.
    std::vector<double> curve(static_cast<std::size_t>(u.end - u.begin));
    PutPitchCurve(curve.data(), score, u, kDefaultOctave, seed);
    // The curve is the natural logarithm of the frequency, so an octave is a difference of log 2,
    // here 1200 cents, and a semitone is 100. Pitch 61 comes out as 0.
    for (double& value : curve) value = 1200.0 * (value - NoteLogF0(61, kDefaultOctave)) / std::log(2.0);
    return curve;
}

double StandardDeviation(const std::vector<double>& v, std::size_t a, std::size_t b) {
    double mean = 0;
    // Takes a up to but not including b, divides by their number, and so needs b greater than a.
    for (std::size_t i = a; i < b; ++i) mean += v[i] / static_cast<double>(b - a);
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += (v[i] - mean) * (v[i] - mean);
    return std::sqrt(sum / static_cast<double>(b - a));
}

// Two notes 300 ms (60 frames) apart in frames 0 to 180: the move into the
// second, found as the curve less that of the first note alone with the
// same fluctuation.
TEST(PitchCurve, GlideBeforeTheOnsetPreparationAndOvershootOnLeaps) {
    struct Case {
        int semitones;
        double overshoot;    // the least and most cents past the new note
        double overshootMost;
        double preparation;  // the least cents away from the change before it
    };
    // Steps of one or two semitones glide straight to the note, and the 0.001 only allows for
    // rounding. From three semitones up or down, the curve first dips away by at least 5 cents and
    // then passes the new note by 10 to 30, a range that does not grow with the leap.
    const Case cases[] = {{1, 0, 0.001, 0}, {2, 0, 0.001, 0}, {-2, 0, 0.001, 0}, {3, 10, 30, 5},
                          {5, 10, 30, 5},   {-7, 10, 30, 5},  {12, 10, 30, 5},   {-24, 10, 30, 5}};
    // Both notes at one pitch leave only the fluctuation, which is what has to be taken out of the
    // other curve.
    SongScore alone = MakeScore({0, 60});
    alone.notes[1].pitch = alone.notes[0].pitch;
    const Utterance u = {0, 2, 0, 180};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.semitones);
        SongScore score = alone;
        score.notes[1].pitch = static_cast<std::uint8_t>(61 + c.semitones);
        const std::vector<double> curve = CurveCents(score, u, 7);
        // The same seed, notes and onsets as the line above, so the fluctuation cancels in the
        // difference.
        const std::vector<double> flat = CurveCents(alone, u, 7);
        // Falling moves are turned over, so that the limits below serve both directions.
        const double sign = c.semitones > 0 ? 1 : -1;
        const double target = 100.0 * std::abs(c.semitones);
        std::vector<double> move(curve.size());  // towards the new note, in cents
        for (std::size_t f = 0; f < curve.size(); ++f) move[f] = sign * (curve[f] - flat[f]);
        // The first frames at which the move has covered 10 and 90 percent of its way. For three
        // semitones the target is 300, so these are where it reaches 30 and 270 cents.
        std::size_t at10 = 0, at90 = 0;
        while (move[at10] < 0.1 * target) ++at10;
        while (move[at90] < 0.9 * target) ++at90;
        EXPECT_LT(at10, 60u);  // under way before the onset
        // Five ms a frame turns the limits of 60 and 100 ms into 12 to 20 frames.
        EXPECT_GE((at90 - at10) * 5, 60u);
        EXPECT_LE((at90 - at10) * 5, 100u);
        // The overshoot is looked for from the onset at frame 60 on, and the preparation, as a
        // negative move, only in the frames before it.
        const double past = *std::max_element(move.begin() + 60, move.end()) - target;
        EXPECT_GE(past, c.overshoot);
        EXPECT_LE(past, c.overshootMost);
        const double away = -*std::min_element(move.begin(), move.begin() + 60);
        EXPECT_GE(away, c.preparation);
        // An upper limit for the small steps too, which need not dip at all.
        EXPECT_LE(away, 15.0);
        // Settled within 100 ms after it arrives, and the first note is left
        // alone before the move.
        for (std::size_t f = at90 + 20; f < move.size(); ++f) ASSERT_NEAR(move[f], target, 0.5) << f;
        // Frame 40 is 100 ms before the onset, so neither the dip nor the glide may begin earlier
        // than that.
        for (std::size_t f = 0; f < 40; ++f) ASSERT_NEAR(move[f], 0, 0.5) << f;
    }
}

TEST(PitchCurve, FluctuationWithinEachNoteTheSameForTheSameSeed) {
    SongScore score = MakeScore({0, 60, 120, 180, 240, 300, 360, 420});
    // With every note at 61, the reference of CurveCents, the curve in cents is the fluctuation
    // itself.
    for (std::uint32_t i = 0; i < score.noteCount; ++i) score.notes[i].pitch = 61;
    const Utterance u = {0, score.noteCount, 0, 480};
    int inTune = 0;
    // Zero and the largest value are included as seeds. For the largest, seed + 1 wraps round to
    // 0, which is well defined for unsigned numbers.
    for (std::uint32_t seed : {0u, 1u, 99u, 0xFFFFFFFFu, PitchSeed(score)}) {
        SCOPED_TRACE(seed);
        const std::vector<double> curve = CurveCents(score, u, seed);
        // Compared bit for bit: a song has to sound the same each time it is sung.
        EXPECT_EQ(curve, CurveCents(score, u, seed));
        EXPECT_NE(curve, CurveCents(score, u, seed + 1));
        for (std::size_t note = 0; note < score.noteCount; ++note) {
            // The middle of the note: 25 % to 55 % of it, and its centre,
            // the median of 30 % to 70 %.
            const double sd = StandardDeviation(curve, note * 60 + 15, note * 60 + 33);
            EXPECT_GE(sd, 2.0) << note;
            EXPECT_LE(sd, 18.0) << note;
            std::vector<double> middle(curve.begin() + static_cast<std::ptrdiff_t>(note * 60 + 18),
                                       curve.begin() + static_cast<std::ptrdiff_t>(note * 60 + 42));
            // Of 24 values, index 12 is the upper of the two in the middle. nth_element puts it in
            // place without sorting the rest.
            std::nth_element(middle.begin(), middle.begin() + 12, middle.end());
            // The comparison adds 1 for a note within 20 cents and 0 for one outside.
            inTune += std::fabs(middle[12]) <= 20.0;
        }
        const double sd = StandardDeviation(curve, 0, curve.size());
        EXPECT_GE(sd, 5.0);
        EXPECT_LE(sd, 15.0);
    }
    // Five seeds times eight notes; two of the 40 may miss.
    EXPECT_GE(inTune, 38);  // of 40 notes
    // The onsets are the same in both scores, so the seed must depend on the pitches.
    EXPECT_NE(PitchSeed(score), PitchSeed(MakeScore({0, 60, 120, 180, 240, 300, 360, 420})));
    // Ties the scale to its anchor: MIDI note 69 without an octave shift is 440 Hz.
    EXPECT_NEAR(NoteLogF0(69, 0), std::log(440.0), 1e-12);
}

TEST(Sound, TheFilterBlocksDcAndRunsAcrossUtterances) {
    // One second of a constant 1000 with a 220 Hz tone on top. The filter should remove the first
    // and carry the second.
    std::vector<double> in(48000, 1000.0);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] += 2000.0 * std::sin(2 * 3.141592653589793 * 220 * static_cast<double>(i) / 48000);
    std::vector<double> copy = in;
    std::vector<double> scratch(in.size());
    std::vector<std::int16_t> whole(in.size());
    std::vector<std::int16_t> parts(in.size());
    // The state carries the filter from one call to the next, so it is started anew for each of
    // the two runs.
    SoundState state = StartSound();
    PutSound(&state, copy.data(), in.size(), scratch.data(), whole.data());
    state = StartSound();
    // PutSound is handed copy as a writable buffer, so the second run starts again from the
    // untouched input.
    copy = in;
    // Cut at 1000, in the middle of a tone's cycle: if the second call did not go on from the
    // state of the first, the samples after the cut would differ.
    PutSound(&state, copy.data(), 1000, scratch.data(), parts.data());
    PutSound(&state, copy.data() + 1000, in.size() - 1000, scratch.data(), parts.data() + 1000);
    EXPECT_EQ(whole, parts);
    // Leaves out the first half second, in which the filter settles. The rest holds 110 whole
    // cycles of 220 Hz, so the tone sums to about nothing and the mean is the offset that remains.
    double sum = 0;
    for (std::size_t i = 24000; i < whole.size(); ++i) sum += whole[i];
    EXPECT_LT(std::fabs(sum / 24000), 1.0);  // the offset of 1000 is gone
}

// A tone of amplitude quiet, with bursts of amplitude loud at the samples
// in bursts, each 2400 samples long.
std::vector<double> Bursts(double quiet, double loud, const std::vector<std::size_t>& bursts) {
    std::vector<double> v(48000);
    for (std::size_t i = 0; i < v.size(); ++i) {
        double amplitude = quiet;
        // Outside a burst the amplitude is kept as it was, so one burst does not undo another.
        // 2400 samples are nine whole cycles of 180 Hz, so a burst reaches its full height several
        // times.
        for (std::size_t b : bursts) amplitude = i >= b && i < b + 2400 ? loud : amplitude;
        v[i] = amplitude * std::sin(2 * 3.141592653589793 * 180 * static_cast<double>(i) / 48000);
    }
    return v;
}

// Limits in's samples cut into pieces at cuts, the limiter's gain running on.
std::vector<double> Limited(std::vector<double> in, const std::vector<std::size_t>& cuts) {
    // Sized for the whole input, hence large enough for any piece.
    std::vector<double> scratch(in.size());
    // The gain starts at 1, which changes nothing. It is the state that passes from piece to
    // piece.
    Limiter limiter = {1.0};
    std::size_t at = 0;
    // The cuts have to rise and stay within the input, since each piece is measured from the one
    // before. With no cuts the last call takes everything at once.
    for (std::size_t cut : cuts) {
        LimitPeaks(&limiter, in.data() + at, cut - at, scratch.data());
        at = cut;
    }
    LimitPeaks(&limiter, in.data() + at, in.size() - at, scratch.data());
    return in;
}

TEST(Limiter, UnderTheCeilingSmoothlyAndTheSameInPieces) {
    struct Case {
        const char* name;
        std::vector<double> in;
        std::vector<std::size_t> cuts;  // where the samples are cut into pieces
        bool sameInPieces;              // false where a cut hides a peak to come
        std::size_t untouched;          // the samples before this one come out as they went in
    };
    // The gain starts to fall up to 240 samples, 5 ms, before a peak, hence the untouched counts
    // such as 10000 - 240. Cuts that lie further than that from the next burst change nothing. A
    // cut at 24000 right before a burst hides it from the earlier piece, so the results may differ
    // there, but the ceiling still has to hold.
    const std::vector<Case> cases = {
        {"quiet throughout", Bursts(8000, 8000, {}), {20000}, true, 48000},
        {"one burst 8 dB over", Bursts(8000, 65000, {10000}), {5000, 30000}, true, 10000 - 240},
        {"bursts close together", Bursts(20000, 90000, {4000, 9000, 14000}), {12000}, true, 4000 - 240},
        {"a burst at the start and one just after a cut", Bursts(0, 40000, {0, 24000}), {24000}, false, 0},
        {"full scale, cut anywhere", Bursts(32767, 32767, {}), {1, 2, 3, 7000, 7001, 40000}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> whole = Limited(c.in, {});
        const std::vector<double> pieces = Limited(c.in, c.cuts);
        if (c.sameInPieces) {
            // Exactly equal, not just close: a cut in a harmless place must leave no trace.
            EXPECT_EQ(whole, pieces);
        }
        // Compared for equality because a gain of 1 gives back the very same number.
        for (std::size_t i = 0; i < c.untouched; ++i) ASSERT_EQ(whole[i], c.in[i]) << i;
        double gainBefore = 0.0;  // no sample before the first to fall from
        std::size_t before = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            ASSERT_LE(std::fabs(whole[i]), kLimitCeiling) << i;
            ASSERT_LE(std::fabs(pieces[i]), kLimitCeiling) << i;
            // Near the tone's zero crossings the quotient says little about the gain, so those
            // samples are passed over.
            if (std::fabs(c.in[i]) < 1000) continue;
            // Sung whole, the gain falls by at most 1/240 a sample: no step.
            const double gain = whole[i] / c.in[i];
            if (gainBefore > 0.0) {
                // The allowance grows with the samples passed over: after a gap of 24 the gain may
                // have fallen by 0.1. Only falls are limited here, and only for the whole run,
                // since a piece may have to drop at once when a cut hid the peak.
                EXPECT_GE(gain, gainBefore - static_cast<double>(i - before) / 240 - 1e-9) << i;
            }
            gainBefore = gain;
            before = i;
        }
    }
}

// Labels of 10 frames each, label i a 200 Hz tone of amplitude amplitudes[i].
std::vector<double> Labelled(const std::vector<double>& amplitudes) {
    // At 240 samples a frame a label is 2400 samples, ten whole cycles of 200 Hz. So its RMS is
    // its amplitude over the square root of 2, and the tone passes through zero where labels meet.
    std::vector<double> v(amplitudes.size() * 10 * kVoiceFramePeriod);
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = amplitudes[i / (10 * kVoiceFramePeriod)] * std::sin(2 * 3.141592653589793 * 200 * static_cast<double>(i) / 48000);
    }
    return v;
}

// The RMS of label i of Labelled's samples.
double LabelRms(const std::vector<double>& v, std::size_t i) {
    double sum = 0;
    for (std::size_t k = i * 10 * kVoiceFramePeriod; k < (i + 1) * 10 * kVoiceFramePeriod; ++k) sum += v[k] * v[k];
    return std::sqrt(sum / (10 * kVoiceFramePeriod));
}

TEST(VowelLevels, QuietVowelsLiftedTheLastToItsUtterance) {
    struct Case {
        const char* name;
        std::vector<double> amplitudes;  // of the labels: sil, phonemes, sil
        std::vector<bool> voiced;
        std::vector<double> lifted;      // each label's RMS after, over its RMS before
    };
    // The factors 0.316... and 0.794... are -5 dB and -1 dB as ratios of power. With amplitudes
    // 1000, 1000 and 100, the powers relative to the loudest are 1, 1 and 0.01, their mean is
    // 0.67, and the lift is the root of 0.316 * 0.67 / 0.01, about 4.6.
    const double q = std::sqrt(0.31622776601683794 * (1 + 1 + 0.01) / 3 / 0.01);  // to -5 dB of the mean
    // The mean is taken over voiced labels only. In the second row it is 3.01 / 4 = 0.7525, which
    // lifts the quiet vowel about 4.9 times. The last vowel's higher target makes q about 7.3,
    // still under the limit of 8, which is 18 dB. The vowel of amplitude 1 would need far more and
    // stops at 8.
    const std::vector<Case> cases = {
        {"all alike: none lifted", {0, 1000, 1000, 1000, 0}, {false, true, true, true, false}, {1, 1, 1, 1, 1}},
        {"a quiet vowel lifted to 5 dB under the mean", {0, 1000, 100, 1000, 1000, 0},
         {false, true, true, true, true, false}, {1, 1, std::sqrt(0.31622776601683794 * 0.7525 / 0.01), 1, 1, 1}},
        {"a consonant left alone, however quiet", {0, 1000, 10, 1000, 0}, {false, true, false, true, false},
         {1, 1, 1, 1, 1}},
        {"the last vowel to 1 dB under", {0, 1000, 1000, 100, 0}, {false, true, true, true, false},
         {1, 1, 1, q * std::sqrt(0.7943282347242815 / 0.31622776601683794), 1}},
        {"by 18 dB at most; silence stays silent", {0, 1000, 1, 0, 1000, 0}, {false, true, true, true, true, false},
         {1, 1, 8, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> samples = Labelled(c.amplitudes);
        const std::vector<double> before = samples;
        std::vector<std::int32_t> starts;
        // The starts count in the song's frames and begin at 100, the same 100 that is passed
        // below as the frame of the first sample. One more entry than labels gives the end of the
        // last.
        for (std::size_t i = 0; i <= c.amplitudes.size(); ++i) starts.push_back(static_cast<std::int32_t>(100 + 10 * i));
        // A vector of bool packs its values and has no array of bool to point to, so they are
        // copied into a plain one.
        std::unique_ptr<bool[]> voiced(new bool[c.voiced.size()]);
        for (std::size_t i = 0; i < c.voiced.size(); ++i) voiced[i] = c.voiced[i];
        // One gain for each frame and one for the end of the last.
        std::vector<double> gains(c.amplitudes.size() * 10 + 1);
        const auto frames = static_cast<std::uint32_t>(c.amplitudes.size() * 10);
        EvenVowelLevels(samples.data(), frames, starts.data(), 100, voiced.get(), c.amplitudes.size(), gains.data());
        for (std::size_t i = 0; i < c.amplitudes.size(); ++i) {
            // Silence has no ratio to check. It must remain exactly zero, whatever gain lies on
            // it.
            if (c.amplitudes[i] == 0) {
                EXPECT_EQ(LabelRms(samples, i), 0.0) << i;
                continue;
            }
            // Within a frame of the label's edges the gain is on its way.
            EXPECT_NEAR(LabelRms(samples, i) / LabelRms(before, i), c.lifted[i], 0.12 * c.lifted[i]) << i;
        }
        for (std::size_t k = 1; k < samples.size(); ++k) {
            // The gain is recovered as output over input; the tiny addend only keeps a zero sample
            // from dividing by zero. Such samples are left out by the next test.
            const double gainStep = std::fabs(samples[k] / (before[k] + 1e-300) - samples[k - 1] / (before[k - 1] + 1e-300));
            if (std::fabs(before[k]) > 1 && std::fabs(before[k - 1]) > 1) {
                // A rise from 1 to 7.3 spread over one frame of 240 samples is about 0.026 a
                // sample, within the bound.
                ASSERT_LT(gainStep, 0.05) << k;
            }
        }
    }
}

}  // namespace
