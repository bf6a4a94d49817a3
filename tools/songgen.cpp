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
#include "lyrics/source_encoding.h"
#include "music/generate.h"
#include "music/key_scale.h"
#include "platform/console.h"
#include "platform/text_codec.h"
#include "platform/winapi.h"
#include "score/score_file.h"
#include "score/track_reader.h"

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
    "file could not be created (\"death\" on standard error; the other files are\n"
    "still written).\n";

struct Options {
    std::uint32_t tick;
    bool tickGiven;
    int key;
    const char* musicxml;  // the score's file, "-" for standard output, null for none
};

// The key names accepted besides an index, ASCII and as the dialog shows them.
struct KeyAlias {
    const char* name;
    int key;
};

const KeyAlias kKeyAliases[] = {
    {"C", 0},  {"C#", 1}, {"Db", 1},  {"D", 2},  {"D#", 3}, {"Eb", 3},  {"E", 4},
    {"F", 5},  {"F#", 6}, {"Gb", 6},  {"G", 7},  {"G#", 8}, {"Ab", 8},  {"A", 9},
    {"A#", 10}, {"Bb", 10}, {"B", 11},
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
    for (const KeyAlias& alias : kKeyAliases) {
        if (std::strcmp(text, alias.name) == 0) return alias.key;
    }
    const std::string cp932 = Utf8ToCp932(text);
    for (unsigned k = 0; k < kKeyCount && !cp932.empty(); ++k) {
        if (cp932 == kKeyNames[k]) return static_cast<int>(k);
    }
    return -1;
}

// 0 when the options are good, else the exit status.
int ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long tick = 0;
        const int key = std::strcmp(arg, "--key") == 0 ? ParseKey(value) : -1;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsage, stdout);
            std::printf(kHelp, static_cast<unsigned>(kSourceMinSize),
                        static_cast<unsigned>(kSourceMaxSize));
            std::exit(0);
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

// The bytes of "source.txt" as they are now, at most kSourceMaxSize + 1.
std::string ReadSource() {
    std::string bytes(kSourceMaxSize + 1, '\0');
    std::FILE* file = std::fopen("source.txt", "rb");
    if (file == nullptr) return {};
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

// Why a source that names its encoding by a byte order mark was refused.
std::string BadEncodingReason() {
    const std::string bytes = ReadSource();
    std::uint32_t markSize = 0;
    const SourceEncoding encoding = DetectSourceEncoding(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
        &markSize);
    if (encoding == kEncodingUtf8) {
        return "source.txt starts with the UTF-8 byte order mark, but is not valid UTF-8";
    }
    return std::string("source.txt starts with the UTF-16") +
           (encoding == kEncodingUtf16Be ? "BE" : "LE") +
           " byte order mark, but is not valid UTF-16 (an odd byte count, or a surrogate"
           " without its other half)";
}

// A source within the limit as saved is too large only once converted.
std::string TooLargeReason(const SongReport& report) {
    const std::string size = std::to_string(report.sourceSize);
    const std::string maxSize = std::to_string(kSourceMaxSize);
    if (report.sourceSize <= kSourceMaxSize) {
        return "source.txt is too large once converted to CP932: over " + maxSize +
               " bytes (it is " + size + " bytes as saved)";
    }
    if (report.sourceSize == INVALID_FILE_SIZE) {
        return "source.txt is too large (over 4 GiB; at most " + maxSize + " bytes)";
    }
    return "source.txt is too large: " + size + " bytes (at most " + maxSize + ")";
}

// What was wrong with the source, in plain words.
std::string RefusalReason(const SongReport& report) {
    const std::string size = std::to_string(report.sourceSize);
    const std::string minSize = std::to_string(kSourceMinSize);
    const DWORD attributes = GetFileAttributesA("source.txt");
    switch (report.refusal) {
    case kSourceNotOpened:
        if (attributes == INVALID_FILE_ATTRIBUTES) return "source.txt is missing from the current directory";
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
            return "source.txt is not a regular file";
        }
        return "source.txt could not be opened: it is not readable or another program holds it open";
    case kSourceTooSmall:
        return "source.txt is too small: " + size + " bytes (it needs at least " + minSize + ")";
    case kSourceTooLarge:
        return TooLargeReason(report);
    case kSourceShortRead:
        return "source.txt could not be read whole, or changed while it was read (" + size +
               " bytes expected)";
    case kSourceNoLineEnd:
        return "source.txt has no CR LF line ends (lines must end with CR LF)";
    case kSourceNoLineChange:
        return "source.txt has no other line with text to move on to (it needs two or more lines of kana)";
    case kSourceBadEncoding:
        return BadEncodingReason();
    case kSourceUsable:
        break;
    }
    return "source.txt was refused";
}

// The UTF-8 bytes of one character.
std::string Utf8Of(std::uint32_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    std::string out;
    const int tail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    static const unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLead[tail] | c >> (6 * tail));
    for (int i = tail - 1; i >= 0; --i) out += static_cast<char>(0x80 | (c >> (6 * i) & 0x3F));
    return out;
}

// A left-out character as a reader can tell it: itself and its code point,
// or the code point alone for one that does not show.
std::string Describe(std::uint32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF) return code;
    return Utf8Of(c) + " (" + code + ")";
}

// The characters a source's conversion left out, line by line.
struct LeftOutLine {
    std::uint32_t line;
    std::string characters;
};

void CollectLeftOut(void* context, std::uint32_t line, std::uint32_t character) {
    auto* lines = static_cast<std::vector<LeftOutLine>*>(context);
    if (lines->empty() || lines->back().line != line) lines->push_back({line, ""});
    if (!lines->back().characters.empty()) lines->back().characters += ", ";
    lines->back().characters += Describe(character);
}

// Names on standard error, line by line, the characters that the conversion
// of "source.txt" left out of the song.
void ReportLeftOut(const std::vector<LeftOutLine>& lines) {
    for (const LeftOutLine& l : lines) {
        std::fprintf(stderr, "source.txt line %u: left out: %s\n",
                     static_cast<unsigned>(l.line), l.characters.c_str());
    }
}

void PrintLyrics(const SongReport& report) {
    const std::string utf8 = Cp932ToUtf8(report.lyrics, std::strlen(report.lyrics));
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

// The score on standard output; false when it could not be made.
bool PrintScore(const SongScore& score) {
    std::uint32_t size = 0;
    std::uint8_t* text = NewScoreText(score, &size);
    if (text == nullptr) return false;
    const bool ok = std::fwrite(text, 1, size, stdout) == size;
    std::free(text);
    return ok;
}

// The lyrics, or the score in their place, on standard output, and the score
// file when one is asked for. False when the score was not written.
bool PrintAndWriteScore(const Options& options, const SongScore& score, const SongReport& report) {
    const bool toOutput = options.musicxml != nullptr && std::strcmp(options.musicxml, "-") == 0;
    if (!toOutput) PrintLyrics(report);
    if (options.musicxml == nullptr) return true;
    if (!toOutput) return WriteScoreFile(options.musicxml, score);
    if (PrintScore(score)) return true;
    std::fputs("songgen: the score could not be written to standard output\n", stderr);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareConsoleOutput();
    argv = Utf8Arguments(&argc, argv);
    Options options = {0, false, 0, nullptr};
    if (const int status = ParseOptions(argc, argv, &options)) return status;
    g_keyState.keyIndex = static_cast<std::int8_t>(options.key);
    BuildScale(g_keyState.keyIndex);
    SongScore score = {};
    if (options.musicxml != nullptr) g_songObserver = {CaptureSongScore, &score};
    std::vector<LeftOutLine> leftOut;
    const LeftOutSink sink = {CollectLeftOut, &leftOut};
    g_leftOutSink = &sink;
    const SongReport report =
        GenerateSongFromTick(options.tickGiven ? options.tick : GetTickCount());
    g_leftOutSink = nullptr;
    if (report.refusal != kSourceUsable) {
        std::fprintf(stderr, "%s\n", RefusalReason(report).c_str());
        return kExitRefused;
    }
    ReportLeftOut(leftOut);
    const bool scoreWritten = PrintAndWriteScore(options, score, report);
    return report.lyricsWritten && report.songWritten && scoreWritten ? 0 : kExitNotWritten;
}
