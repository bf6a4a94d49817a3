// A whole press of "生成" on an arbitrary "source.txt", in a folder of its
// own: the earlier outputs must survive a refused source byte for byte, and
// an accepted one must give a complete song file and a lyric file equal to
// the result box, a score of all 256 notes that XML can carry, and a UST
// of them whose lines hold no control character.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/globals.h"
#include "fuzz_input.h"
#include "music/generate.h"
#include "music/key_scale.h"
#include "platform/headless_ui.h"
#include "score/song_texts.h"
#include "score/track_reader.h"
#include "shell/output_file.h"
#include "shell/resource.h"
#include "smf/smf_writer.h"
#include "tests/songcheck/song_file_fault.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteSource(const FuzzInput& input) {
    std::FILE* out = std::fopen("source.txt", "wb");
    FUZZ_CHECK(out != nullptr);
    if (input.sourceSize > 0) std::fwrite(input.source, 1, input.sourceSize, out);
    std::fclose(out);
}

std::string ResultText() {
    static char text[8192];
    const int n = GetWindowTextA(GetDlgItem(g_dialog, IDC_RESULT), text, sizeof text);
    return std::string(text, static_cast<std::size_t>(n));
}

// The score of every accepted song is whole, and whatever bytes its syllables
// hold, its text has no control character but the line ends.
void CheckMusicXml(const SongScore& score) {
    FUZZ_CHECK(score.complete && score.noteCount == kSongSyllables);
    std::uint32_t size = 0;
    std::uint8_t* text = NewMusicXmlText(score, &size);
    FUZZ_CHECK(text != nullptr);
    for (std::uint32_t i = 0; i < size; ++i) FUZZ_CHECK(text[i] >= 0x20 || text[i] == '\n');
    std::free(text);
}

// One line of a UST: the sections numbered in order, every note a positive
// multiple of 15 long, and no control character but the line ends.
struct UstWalk {
    std::uint32_t sections = 0;
    std::uint32_t notes = 0;
    bool ended = false;  // [#TRACKEND] was the line before
};

void CheckUstLine(const std::string& line, UstWalk* walk) {
    FUZZ_CHECK(!walk->ended);
    for (unsigned char c : line) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    char section[16];
    std::snprintf(section, sizeof section, "[#%04u]", walk->sections);
    if (line == section) ++walk->sections;
    else if (line == "[#TRACKEND]") walk->ended = true;
    else if (line.compare(0, 2, "[#") == 0) FUZZ_CHECK(line == "[#VERSION]" || line == "[#SETTING]");
    if (line.compare(0, 6, "Lyric=") == 0 && line != "Lyric=R") ++walk->notes;
    if (line.compare(0, 7, "Length=") == 0) {
        const long length = std::strtol(line.c_str() + 7, nullptr, 10);
        FUZZ_CHECK(length > 0 && length % 15 == 0);
    }
}

// The UST of every accepted song: lines ended by CR LF, the sections in
// order, the 256 notes, and nothing after [#TRACKEND].
void CheckUst(const SongScore& score) {
    std::uint32_t size = 0;
    std::uint8_t* text = NewUstText(score, &size);
    FUZZ_CHECK(text != nullptr);
    const std::string ust(reinterpret_cast<const char*>(text), size);
    std::free(text);
    FUZZ_CHECK(ust.compare(0, 12, "[#VERSION]\r\n") == 0);
    UstWalk walk;
    for (std::size_t at = 0; at < ust.size();) {
        const std::size_t end = ust.find("\r\n", at);
        FUZZ_CHECK(end != std::string::npos);
        CheckUstLine(ust.substr(at, end - at), &walk);
        at = end + 2;
    }
    FUZZ_CHECK(walk.ended && walk.notes == kSongSyllables);
}

void CheckNoTemporaryFiles() {
    FUZZ_CHECK(!fs::exists(std::string("tmp.txt") + kTempSuffix));
    FUZZ_CHECK(!fs::exists(std::string("random.mid") + kTempSuffix));
}

std::string g_folder;  // the run's working folder, removed at exit

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A folder in memory where there is one: every press writes and renames.
    const char* base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    g_folder = std::string(base) + "/randomsong-fuzz-XXXXXX";
    if (mkdtemp(g_folder.data()) == nullptr || chdir(g_folder.c_str()) != 0) std::abort();
    std::atexit(RemoveFolder);
    g_dialog = HeadlessCreateDialog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input;
    if (!SplitFuzzInput(data, size, &input)) return 0;
    WriteSource(input);
    const std::string lyricsBefore = Slurp("tmp.txt");
    const std::string songBefore = Slurp("random.mid");
    const std::string shownBefore = ResultText();
    // Also keeps libFuzzer's leak check quiet: the record of the last box is
    // freed as this press records its own.
    HeadlessForgetMessageBoxes();

    g_keyState.keyIndex = static_cast<std::int8_t>(input.key);
    BuildScale(g_keyState.keyIndex);
    static SongScore score;
    score = SongScore{};
    GenerateSongFromTick(input.seed, SongObserver{CaptureSongScore, &score}, nullptr);

    CheckNoTemporaryFiles();
    FUZZ_CHECK(!g_generating);
    FUZZ_CHECK(HeadlessMessageBoxCount("death") == 0);
    if (g_sourceRefusal != kSourceUsable) {
        FUZZ_CHECK(HeadlessMessageBoxCount(nullptr) == 1);
        FUZZ_CHECK(std::strcmp(HeadlessLastCaption(), kSourceFailureCaption) == 0);
        FUZZ_CHECK(Slurp("tmp.txt") == lyricsBefore);
        FUZZ_CHECK(Slurp("random.mid") == songBefore);
        FUZZ_CHECK(ResultText() == shownBefore);
        return 0;
    }
    FUZZ_CHECK(HeadlessMessageBoxCount(nullptr) == 0);
    FUZZ_CHECK(SongFileFault(Slurp("random.mid")).empty());
    CheckMusicXml(score);
    CheckUst(score);
    const std::string lyrics = Slurp("tmp.txt");
    FUZZ_CHECK(lyrics.size() >= 256u * 2u + 18u);
    if (std::memchr(input.source, 0, input.sourceSize) == nullptr) FUZZ_CHECK(ResultText() == lyrics);
    return 0;
}
