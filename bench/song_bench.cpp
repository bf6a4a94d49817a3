// Time per song: the generation alone in memory, and a whole press of the
// button with its files in a temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/random.h"
#include "common/records.h"
#include "lyrics/source_conversion.h"
#include "lyrics/syllables.h"
#include "music/generate.h"
#include "music/key_scale.h"
#include "music/melody.h"
#include "platform/text_codec.h"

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

// The sources for the conversion: 0 the example as saved in CP932, which is
// only looked at; 1 the example as UTF-8 with LF line ends; 2 the largest
// UTF-8 source, 10000 bytes of kana.
std::string ConversionSource(int which) {
    const std::string cp932 = ExampleSource();
    if (which == 0) return cp932;
    std::string utf8;
    for (char c : Cp932ToUtf8(cp932.data(), cp932.size())) {
        if (c != '\r') utf8 += c;
    }
    if (which == 1) return utf8;
    std::string largest;
    while (largest.size() + utf8.size() <= kSourceMaxSize) largest += utf8;
    return largest;
}

void BM_ConvertSource(benchmark::State& state) {
    const std::string source = ConversionSource(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> text(kSourceMaxSize);
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), text.begin());
        const std::uint32_t n =
            ConvertSource(text.data(), static_cast<std::uint32_t>(source.size()), nullptr);
        if (n == 0) {
            state.SkipWithError("source refused");
            break;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_ConvertSource)->Arg(0)->Arg(1)->Arg(2);

// A folder of the temporary folder made for this run: create_directory
// takes no folder that exists already.
fs::path FreshFolder() {
    std::random_device random;
    for (;;) {
        const fs::path dir = fs::temp_directory_path() / ("randomsong-bench-" + std::to_string(random()));
        if (fs::create_directory(dir)) return dir;
    }
}

void BM_WholePressWithFiles(benchmark::State& state) {
    const fs::path previous = fs::current_path();
    const fs::path dir = FreshFolder();
    fs::current_path(dir);
    std::ofstream(dir / "source.txt", std::ios::binary) << ExampleSource();
    BuildScale(0);
    std::uint32_t tick = 0;
    for (auto _ : state) GenerateSongFromTick(++tick, {}, nullptr);
    state.SetItemsProcessed(state.iterations());
    fs::current_path(previous);
    fs::remove_all(dir);
}
BENCHMARK(BM_WholePressWithFiles);

}  // namespace

BENCHMARK_MAIN();
