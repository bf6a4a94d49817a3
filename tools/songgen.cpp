// songgen: one generation in the current directory, as one press of "生成"
// in the dialog would make it, for scripts and tests.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/source_limits.h"
#include "lyrics/source_conversion.h"
#include "music/generate.h"
#include "music/key_scale.h"
#include "platform/console.h"
#include "platform/text_codec.h"
#include "platform/winapi.h"
#include "score/score_file.h"
#include "score/track_reader.h"
#include "tools/source_report.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotWritten = 3;

const char kUsage[] = "usage: songgen [--tick N] [--key K] [--musicxml FILE] [--help]\n";

const char kHelp[] =
    "Composes one random song from \"source.txt\" in the current directory and\n"
    "writes \"tmp.txt\" (the lyrics, CP932) and \"random.mid\" there, exactly as\n"
    "one press of the dialog's button would; then prints the lyrics as UTF-8.\n"
    "\n"
    "  --tick N   the tick count that seeds the song (0 to 4294967295);\n"
    "             default: the system's milliseconds since start\n"
    "  --key K    the key: an index 0 to 11 (0 = C, 1 = Db ... 11 = B) or a name\n"
    "             such as C, F#, Gb, Bb or the full-width names the dialog shows;\n"
    "             default 0\n"
    "  --musicxml FILE\n"
    "             also writes the song as a score to FILE (MusicXML 3.1, UTF-8):\n"
    "             the same notes, lyrics, key and tempo as random.mid; with FILE\n"
    "             \"-\" the score goes to standard output instead of the lyrics.\n"
    "             Notation editors such as MuseScore and the singing synthesizers\n"
    "             that read MusicXML open it.\n"
    "  --help     this text\n"
    "\n"
    "source.txt: kana, %u to %u bytes, in CP932 with lines ended by CR LF, or\n"
    "in UTF-8 or UTF-16 (with a byte order mark; UTF-8 also without), which is\n"
    "converted to CP932 first: ASCII and half-width kana become full-width,\n"
    "any line end becomes CR LF, and characters without a CP932 form are left\n"
    "out (each line with such characters is named on standard error).\n"
    "\n"
    "Exit status: 0 the song was written; 1 source.txt was refused (nothing is\n"
    "written, the reason goes to standard error); 2 bad options; 3 an output\n"
    "could not be written: a file (\"death\" on standard error; the other files\n"
    "are still written), standard output, or all of them when the memory for\n"
    "the song cannot be had or this system cannot convert source.txt to CP932.\n";

struct Options {
    std::uint32_t tick;
    bool tickGiven;
    int key;
    const char* musicxml;  // the score's file, "-" for standard output, null for none
};

bool ParseNumber(const char* text, unsigned long long limit, unsigned long long* value) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && *value <= limit;
}

int ParseKey(const char* text) {
    unsigned long long index = 0;
    if (ParseNumber(text, kKeyCount - 1, &index)) return static_cast<int>(index);
    if (text == nullptr) return -1;
    // Besides an index: an ASCII name, or the name as the dialog shows it.
    const std::string cp932 = Utf8ToCp932(text);
    for (unsigned k = 0; k < kKeyCount; ++k) {
        for (const char* name : kKeys[k].asciiNames) {
            if (name != nullptr && std::strcmp(text, name) == 0) return static_cast<int>(k);
        }
        if (!cp932.empty() && cp932 == kKeys[k].name) return static_cast<int>(k);
    }
    return -1;
}

// True when all that was printed on standard output got there; else says
// so on standard error.
bool FlushStandardOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fputs("songgen: standard output could not be written\n", stderr);
    return false;
}

// The help text on standard output; the exit status.
int PrintHelp() {
    std::fputs(kUsage, stdout);
    std::printf(kHelp, static_cast<unsigned>(kSourceMinSize), static_cast<unsigned>(kSourceMaxSize));
    return FlushStandardOutput() ? 0 : kExitNotWritten;
}

// 0 when the options are good, else the exit status.
int ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long tick = 0;
        const int key = std::strcmp(arg, "--key") == 0 ? ParseKey(value) : -1;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::exit(PrintHelp());
        } else if (std::strcmp(arg, "--tick") == 0 && ParseNumber(value, 0xFFFFFFFFull, &tick)) {
            options->tick = static_cast<std::uint32_t>(tick);
            options->tickGiven = true;
            ++i;
        } else if (std::strcmp(arg, "--musicxml") == 0 && value != nullptr && *value != '\0') {
            options->musicxml = value;
            ++i;
        } else if (key >= 0) {
            options->key = key;
            ++i;
        } else {
            std::fprintf(stderr, "songgen: bad option or value: %s\n%s", arg, kUsage);
            return kExitUsage;
        }
    }
    return 0;
}

void PrintLyrics(const SongReport& report) {
    const std::string utf8 = Cp932ToUtf8(report.lyrics, std::strlen(report.lyrics));
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

// The score on standard output; false when its text could not be made. A
// failed write shows in FlushStandardOutput.
bool PrintScore(const SongScore& score) {
    std::uint32_t size = 0;
    std::uint8_t* text = NewScoreText(score, &size);
    if (text == nullptr) return false;
    std::fwrite(text, 1, size, stdout);
    std::free(text);
    return true;
}

// The lyrics, or the score in their place, on standard output, and the score
// file when one is asked for. False when the score was not written.
bool PrintSongAndWriteScore(const Options& options, const SongScore& score,
                            const SongReport& report) {
    const bool toOutput = options.musicxml != nullptr && std::strcmp(options.musicxml, "-") == 0;
    if (!toOutput) PrintLyrics(report);
    if (options.musicxml == nullptr) return true;
    if (!toOutput) return WriteScoreFile(options.musicxml, score);
    if (PrintScore(score)) return true;
    std::fputs("songgen: the score could not be made for standard output\n", stderr);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareConsoleOutput();
    argv = Utf8Arguments(&argc, argv);
    Options options = {0, false, 0, nullptr};
    if (const int status = ParseOptions(argc, argv, &options)) return status;
    SongScore score = {};
    std::vector<LeftOutLine> leftOut;
    const SongReport report =
        GenerateReportedSong(options.tickGiven ? options.tick : GetTickCount(), options.key,
                             options.musicxml != nullptr ? &score : nullptr, &leftOut);
    // The "death" box has said it on standard error.
    if (report.noBuffers) return kExitNotWritten;
    if (report.refusal != kSourceUsable) {
        std::fprintf(stderr, "%s\n", RefusalReason(report).c_str());
        // No source is usable on a system that cannot convert it.
        return report.refusal == kSourceNoConverter ? kExitNotWritten : kExitRefused;
    }
    ReportLeftOut(leftOut);
    const bool scoreWritten = PrintSongAndWriteScore(options, score, report);
    const bool printed = FlushStandardOutput();
    return report.lyricsWritten && report.songWritten && scoreWritten && printed
               ? 0
               : kExitNotWritten;
}
