// songgen --wav's rendering: the example song sung whole, as the time it
// takes over the song's own length (the target is 0.06 at most), and its
// first utterance alone, which a listener waits for. The voice is the one the
// build put beside songgen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "headless/reported_song.h"
#include "voice/singer.h"
#include "voice/song_voice.h"
#include "voice/voice_file.h"
#include "voice/wav_file.h"

namespace fs = std::filesystem;

namespace {

SongScore g_score;   // the example song at tick 1000 in C
SongVoice g_song;    // sung afresh in each iteration
bool g_ready = false;  // the song made and the voice loaded

bool Discard(void*, const std::uint8_t*, std::uint32_t) {
    return true;
}

// Makes the song in a scratch folder (songgen writes its files there) and
// loads the voice, once.
bool Prepare() {
    if (g_ready) return true;
    const fs::path folder = fs::temp_directory_path() / "sing_bench";
    fs::create_directories(folder);
    fs::copy_file(fs::path(RANDOMSONG_SOURCE_DIR) / "examples" / "source.txt", folder / "source.txt",
                  fs::copy_options::overwrite_existing);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    std::vector<LeftOutLine> leftOut;
    GenerateReportedSong(1000, 0, &g_score, &leftOut);
    fs::current_path(previous);
    std::uint32_t size = 0;
    VoiceFault fault = kVoiceFit;
    VoiceFacts facts = {};
    std::uint8_t* voice =
        ReadCheckedVoice(RANDOMSONG_VOICE_FILE, kSungPhonemeNames, kSungPhonemeCount, &size, &fault, &facts);
    g_ready = g_score.complete && voice != nullptr && LoadSinger(voice, size);
    std::free(voice);
    return g_ready;
}

void BM_SingSong(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("no song or no voice");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BeginSong(&g_song, &g_score, -1);
        if (!SingWav(&g_song, Discard, nullptr)) return state.SkipWithError("not sung");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double length = static_cast<double>(SongSampleCount(g_song)) / kVoiceSamplingRate;
    state.counters["song_s"] = length;
    state.counters["render_over_length"] = seconds / static_cast<double>(state.iterations()) / length;
}
BENCHMARK(BM_SingSong)->Unit(benchmark::kSecond)->Iterations(3);

void BM_SingFirstUtterance(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("no song or no voice");
    BeginSong(&g_song, &g_score, -1);
    std::vector<std::int16_t> samples(UtteranceSampleCount(g_song, 0));
    for (auto _ : state) {
        BeginSong(&g_song, &g_score, -1);
        if (!SingUtterance(&g_song, samples.data())) return state.SkipWithError("not sung");
    }
    state.counters["utterance_s"] = static_cast<double>(samples.size()) / kVoiceSamplingRate;
}
BENCHMARK(BM_SingFirstUtterance)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
