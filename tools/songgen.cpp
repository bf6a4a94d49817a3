// songgen: one generation in the current directory, as one press of "生成"
// in the dialog would make it, for scripts and tests.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "common/globals.h"
#include "lyrics/lyric_text.h"
#include "lyrics/syllables.h"
#include "music/generate.h"
#include "music/key_scale.h"
#include "platform/headless_ui.h"
#include "platform/text_codec.h"
#include "platform/winapi.h"
#include "shell/resource.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <vector>
#endif

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotWritten = 3;

const char kUsage[] = "usage: songgen [--tick N] [--key K] [--help]\n";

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
    "  --help     this text\n"
    "\n"
    "source.txt: CP932 kana, 10 to 10000 bytes, lines ended by CR LF.\n"
    "\n"
    "Exit status: 0 the song was written; 1 source.txt was refused (nothing is\n"
    "written, the reason goes to standard error); 2 bad options; 3 an output\n"
    "file could not be created (\"death\" on standard error; the other file is\n"
    "still written).\n";

struct Options {
    std::uint32_t tick;
    bool tickGiven;
    int key;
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
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (std::strcmp(arg, "--tick") == 0 && ParseNumber(value, 0xFFFFFFFFull, &tick)) {
            options->tick = static_cast<std::uint32_t>(tick);
            options->tickGiven = true;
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

// What was wrong with the source, in plain words.
std::string RefusalReason() {
    const std::string size = std::to_string(g_sourceSize);
    const DWORD attributes = GetFileAttributesA("source.txt");
    switch (g_sourceRefusal) {
    case kSourceNotOpened:
        if (attributes == INVALID_FILE_ATTRIBUTES) return "source.txt is missing from the current directory";
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
            return "source.txt is not a regular file";
        }
        return "source.txt could not be opened: it is not readable or another program holds it open";
    case kSourceTooSmall:
        return "source.txt is too small: " + size + " bytes (it needs at least 10)";
    case kSourceTooLarge:
        if (g_sourceSize == INVALID_FILE_SIZE) return "source.txt is too large (over 4 GiB; at most 10000 bytes)";
        return "source.txt is too large: " + size + " bytes (at most 10000)";
    case kSourceShortRead:
        return "source.txt could not be read whole, or changed while it was read (" + size +
               " bytes expected)";
    case kSourceNoLineEnd:
        return "source.txt has no CR LF line ends (lines must end with CR LF)";
    case kSourceNoLineChange:
        return "source.txt has no other line with text to move on to (it needs two or more lines of kana)";
    case kSourceUsable:
        break;
    }
    return "source.txt was refused";
}

// Lyrics and messages go out as the same UTF-8 bytes everywhere: on Windows
// the C library would otherwise turn each LF into CR LF, and a console would
// read the bytes in its own code page.
void PrepareOutput() {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
}

// The arguments as UTF-8, as on Linux: on Windows the C library hands them
// over in the system's code page, which may have no form for a full-width key
// name, so they are taken from the wide command line instead.
char** Utf8Arguments(int* argc, char** argv) {
#ifdef _WIN32
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return argv;
    for (int i = 0; i < count; ++i) texts.push_back(WideToUtf8(wide[i], std::wcslen(wide[i])));
    LocalFree(wide);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    *argc = count;
    return pointers.data();
#else
    (void)argc;
    return argv;
#endif
}

void PrintLyrics(HWND dialog) {
    static char text[kDisplayTextSize];
    const int n = GetWindowTextA(GetDlgItem(dialog, IDC_RESULT), text, sizeof text);
    const std::string utf8 = Cp932ToUtf8(text, static_cast<std::size_t>(n));
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
    PrepareOutput();
    argv = Utf8Arguments(&argc, argv);
    Options options = {0, false, 0};
    if (const int status = ParseOptions(argc, argv, &options)) return status;
    g_dialog = HeadlessCreateDialog();
    g_keyState.keyIndex = static_cast<std::int8_t>(options.key);
    BuildScale(g_keyState.keyIndex, 5);
    ShowKeyName();
    const unsigned deathsBefore = HeadlessMessageBoxCount("death");
    if (options.tickGiven) {
        GenerateSongFromTick(options.tick);
    } else {
        GenerateSong();
    }
    if (g_sourceRefusal != kSourceUsable) {
        std::fprintf(stderr, "%s\n", RefusalReason().c_str());
        return kExitRefused;
    }
    PrintLyrics(g_dialog);
    HeadlessDestroyDialog(g_dialog);
    g_dialog = nullptr;
    return HeadlessMessageBoxCount("death") > deathsBefore ? kExitNotWritten : 0;
}
