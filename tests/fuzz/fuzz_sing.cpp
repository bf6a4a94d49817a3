// The voice check and the engine together: the fuzzer's bytes are edits of
// the real voice (the one the set-up fetched, read once at start), each
// kEditSize bytes: an offset into the voice (little-endian, taken modulo
// its size) and the byte to put there. An edited voice that the check
// passes must load, and the first utterance of a short song is sung with
// it; whatever the edits, nothing may crash, read out of bounds or leak.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fuzz_input.h"
#include "headless/reported_song.h"
#include "score/track_reader.h"
#include "voice/pitch_curve.h"
#include "voice/singer.h"
#include "voice/song_voice.h"
#include "voice/syllable_phonemes.h"
#include "voice/voice_file.h"

namespace {

constexpr std::size_t kEditSize = 5;   // bytes of one edit: a 32-bit offset and a value
constexpr std::size_t kMaxEdits = 16;  // edits an input may make; the rest of it is left unread

std::vector<std::uint8_t> g_voice;  // the real voice, read at start
SongScore g_score;                  // the short song sung with each edited voice
SongVoice g_song;                   // its utterances

void ReadRealVoice() {
    std::uint32_t size = 0;
    VoiceFault fault = kVoiceFit;
    std::uint8_t* bytes = ReadVoiceFile(RANDOMSONG_VOICE_FILE, &size, &fault);
    FUZZ_CHECK(bytes != nullptr);
    g_voice.assign(bytes, bytes + size);
    std::free(bytes);
}

// The song of a two-line source, made in a folder of its own.
void MakeShortSong() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "fuzz_sing";
    std::filesystem::create_directories(folder);
    FUZZ_CHECK(chdir(folder.c_str()) == 0);
    std::FILE* source = std::fopen("source.txt", "wb");
    FUZZ_CHECK(source != nullptr);
    static const char kSource[] = "\x82\xb3\x82\xad\x82\xe7\r\n\x82\xa4\x82\xbd\r\n";  // さくら, うた
    std::fwrite(kSource, 1, sizeof kSource - 1, source);
    std::fclose(source);
    std::vector<LeftOutLine> leftOut;
    GenerateReportedSong(1000, 0, &g_score, &leftOut);
    FUZZ_CHECK(g_score.complete);
}

std::uint32_t EditOffset(const std::uint8_t* edit) {
    return static_cast<std::uint32_t>(edit[0]) | static_cast<std::uint32_t>(edit[1]) << 8 |
           static_cast<std::uint32_t>(edit[2]) << 16 | static_cast<std::uint32_t>(edit[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ReadRealVoice();
    MakeShortSong();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> voice = g_voice;
    for (std::size_t i = 0; i < kMaxEdits && (i + 1) * kEditSize <= size; ++i) {
        const std::uint8_t* edit = data + i * kEditSize;
        voice[EditOffset(edit) % voice.size()] = edit[4];
    }
    VoiceFacts facts = {};
    const auto voiceSize = static_cast<std::uint32_t>(voice.size());
    if (CheckVoiceBytes(voice.data(), voiceSize, kSungPhonemeNames, kSungPhonemeCount, &facts) != kVoiceFit) {
        return 0;
    }
    FUZZ_CHECK(LoadSinger(voice.data(), voiceSize));
    FUZZ_CHECK(BeginSong(&g_song, &g_score, kDefaultOctave));
    std::vector<std::int16_t> samples(UtteranceSampleCount(g_song, 0));
    SingUtterance(&g_song, samples.data());
    ReleaseSinger();
    return 0;
}
