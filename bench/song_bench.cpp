// Time per song: the generation alone in memory, and a whole press of the
// button with its files in a temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/random.h"
#include "common/records.h"
#include "lyrics/syllables.h"
#include "music/generate.h"
#include "music/key_scale.h"
#include "music/melody.h"

namespace fs = std::filesystem;

namespace {

std::string ExampleSource() {
    std::ifstream in(fs::path(RANDOMSONG_SOURCE_DIR) / "examples" / "source.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_SongInMemory(benchmark::State& state) {
    const std::string source = ExampleSource();
    std::vector<std::uint8_t> work(kWorkBufferSize);
    std::vector<std::uint8_t> track(kTrackBufferSize);
    BuildScale(0);
    std::uint32_t tick = 0;
    for (auto _ : state) {
        SeedRandom(++tick);
        std::fill(work.begin(), work.begin() + kRecordAreaSize, 0);
        const auto* text = reinterpret_cast<const std::uint8_t*>(source.data());
        if (!CutSyllables(text, static_cast<std::uint32_t>(source.size()), work.data())) {
            state.SkipWithError("example source refused");
            break;
        }
        benchmark::DoNotOptimize(ComposeMelody(work.data(), track.data()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SongInMemory);

void BM_WholePressWithFiles(benchmark::State& state) {
    const fs::path previous = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / "randomsong-bench";
    fs::create_directories(dir);
    fs::current_path(dir);
    std::ofstream(dir / "source.txt", std::ios::binary) << ExampleSource();
    BuildScale(0);
    std::uint32_t tick = 0;
    for (auto _ : state) GenerateSongFromTick(++tick);
    state.SetItemsProcessed(state.iterations());
    fs::current_path(previous);
    fs::remove_all(dir);
}
BENCHMARK(BM_WholePressWithFiles);

}  // namespace

BENCHMARK_MAIN();
