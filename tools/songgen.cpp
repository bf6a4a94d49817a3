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
#include "headless/reported_song.h"
#include "headless/source_texts.h"
#include "lyrics/source_conversion.h"
#include "music/generate.h"
#include "music/key_scale.h"
#include "platform/console.h"
#include "platform/text_codec.h"
#include "platform/winapi.h"
#include "score/song_texts.h"
#include "score/track_reader.h"
#include "voice/pitch_curve.h"
#include "voice/singer.h"
#include "voice/song_voice.h"
#include "voice/syllable_phonemes.h"
#include "voice/voice_file.h"
#include "voice/voice_place.h"
#include "voice/voice_texts.h"
#include "voice/wav_file.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotWritten = 3;

const char kUsage[] =
    "usage: songgen [--tick N] [--key K] [--musicxml FILE] [--ust FILE] [--wav FILE] [--voice FILE]"
    " [--octave N] [--help]\n";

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
    "  --ust FILE also writes the song as a UTAU sequence text to FILE (UST,\n"
    "             CP932, lines ended by CR LF), for UTAU and the singing editors\n"
    "             that import it: the same notes, lyrics and tempo, named by the\n"
    "             song's first phrase; with FILE \"-\" it goes to standard output\n"
    "             instead of the lyrics.\n"
    "  --wav FILE also writes the song sung to FILE (WAV, 48000 Hz, 16-bit,\n"
    "             mono): each syllable on its note, from the song's start to the\n"
    "             end of its last note; with FILE \"-\" it goes to standard\n"
    "             output instead of the lyrics. A syllable without a reading\n"
    "             (kanji, letters) is sung on \"N\" and named on standard error.\n"
    "             Only one of --musicxml, --ust and --wav may be \"-\".\n"
    "  --voice FILE\n"
    "             the voice to sing with (.htsvoice, 48000 Hz, Japanese); default:\n"
    "             the one that comes with songgen, beside it or in\n"
    "             ../share/randomsong\n"
    "  --octave N sing N octaves away from the written notes (-3 to 3);\n"
    "             default -1, where the bundled man's voice sings best; above\n"
    "             about 400 Hz (at 0, most notes over G4) it cannot carry every\n"
    "             vowel: some notes (る, ん, the end of a line) sound faint\n"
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
    "the song cannot be had or this system cannot convert source.txt to CP932;\n"
    "also when the voice is missing, not a file, empty, truncated, damaged, not\n"
    "a voice or not one that can sing the song (the reason on standard error;\n"
    "the other files are still written).\n";

struct Options {
    std::uint32_t tick;
    bool tickGiven;
    int key;
    const char* musicxml;  // the score's file, "-" for standard output, null for none
    const char* ust;       // the UST's file, likewise
    const char* wav;       // the sung song's file, likewise
    const char* voice;     // the voice's file, null for the bundled one
    int octave;            // octaves from the written pitch that the voice sings
};

// A text of the song that songgen writes on request.
struct SongText {
    const char* what;  // its name in messages
    std::uint8_t* (*make)(const SongScore& score, std::uint32_t* size);
    bool (*write)(const char* name, const SongScore& score);
};

const SongText kMusicXmlText = {"score", NewMusicXmlText, WriteMusicXmlFile};
const SongText kUstText = {"UST", NewUstText, WriteUstFile};

bool ToOutput(const char* target) {
    return target != nullptr && std::strcmp(target, "-") == 0;
}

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
    for (unsigned k = 0; k < kKeyCount; ++k) {
        for (const char* name : kKeys[k].asciiNames) {
            if (name != nullptr && std::strcmp(text, name) == 0) return static_cast<int>(k);
        }
    }
    // The names the dialog shows need the converter, which ASCII names spare.
    const std::string cp932 = Utf8ToCp932(text);
    for (unsigned k = 0; k < kKeyCount && !cp932.empty(); ++k) {
        if (cp932 == kKeys[k].name) return static_cast<int>(k);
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

// An octave shift, kMinOctave to kMaxOctave.
bool ParseOctave(const char* text, int* octave) {
    unsigned long long magnitude = 0;
    const bool negative = text != nullptr && *text == '-';
    const int limit = negative ? -kMinOctave : kMaxOctave;
    if (!ParseNumber(negative ? text + 1 : text, static_cast<unsigned long long>(limit), &magnitude)) {
        return false;
    }
    *octave = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
    return true;
}

// The help text on standard output; the exit status.
int PrintHelp() {
    std::fputs(kUsage, stdout);
    std::printf(kHelp, static_cast<unsigned>(kSourceMinSize), static_cast<unsigned>(kSourceMaxSize));
    return FlushStandardOutput() ? 0 : kExitNotWritten;
}

// Where the option arg that names a file keeps it, or null when arg names
// none.
const char** FileOption(const char* arg, Options* options) {
    const struct {
        const char* name;
        const char** file;
    } fileOptions[] = {{"--musicxml", &options->musicxml}, {"--ust", &options->ust},
                        {"--wav", &options->wav}, {"--voice", &options->voice}};
    for (const auto& option : fileOptions) {
        if (std::strcmp(arg, option.name) == 0) return option.file;
    }
    return nullptr;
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
        } else if (const char** file = FileOption(arg, options); file != nullptr && value != nullptr && *value != '\0') {
            *file = value;
            ++i;
        } else if (std::strcmp(arg, "--octave") == 0 && ParseOctave(value, &options->octave)) {
            ++i;
        } else if (key >= 0) {
            options->key = key;
            ++i;
        } else {
            std::fprintf(stderr, "songgen: bad option or value: %s\n%s", arg, kUsage);
            return kExitUsage;
        }
    }
    if (ToOutput(options->musicxml) + ToOutput(options->ust) + ToOutput(options->wav) > 1) {
        std::fprintf(stderr, "songgen: only one of --musicxml, --ust and --wav may be -\n%s", kUsage);
        return kExitUsage;
    }
    return 0;
}

void PrintLyrics(const SongReport& report) {
    const std::string utf8 = Cp932ToUtf8(report.lyrics, std::strlen(report.lyrics));
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

// text to target, a file or "-" for standard output; nothing when target is
// null. False when it was not written; a failed write to standard output
// shows in FlushStandardOutput.
bool PutSongText(const SongText& text, const char* target, const SongScore& score) {
    if (target == nullptr) return true;
    if (!ToOutput(target)) return text.write(target, score);
    std::uint32_t size = 0;
    std::uint8_t* bytes = text.make(score, &size);
    if (bytes == nullptr) {
        std::fprintf(stderr, "songgen: the %s could not be made for standard output\n", text.what);
        return false;
    }
    std::fwrite(bytes, 1, size, stdout);
    std::free(bytes);
    return true;
}

// The lyrics, or in their place the text that goes to standard output, and
// the files of the texts asked for. False when one of them was not written.
bool PrintLyricsAndTexts(const Options& options, const SongScore& score, const SongReport& report) {
    if (!ToOutput(options.musicxml) && !ToOutput(options.ust) && !ToOutput(options.wav)) {
        PrintLyrics(report);
    }
    const bool musicXmlWritten = PutSongText(kMusicXmlText, options.musicxml, score);
    const bool ustWritten = PutSongText(kUstText, options.ust, score);
    return musicXmlWritten && ustWritten;
}

// The voice file to sing with, read and checked: its bytes, which the
// caller releases with std::free, *size their count and path its name;
// null after a message when there is none that fits.
std::uint8_t* FindVoice(const Options& options, std::string* path, std::uint32_t* size) {
    char bundled[4096];
    if (options.voice != nullptr) {
        *path = options.voice;
    } else if (FindBundledVoice(bundled, sizeof bundled)) {
        *path = bundled;
    } else {
        std::fputs("songgen: the voice that comes with songgen cannot be found\n", stderr);
        return nullptr;
    }
    VoiceFault fault = kVoiceFit;
    VoiceFacts facts = {};
    std::uint8_t* bytes = ReadCheckedVoice(path->c_str(), kSungPhonemeNames, kSungPhonemeCount, size, &fault, &facts);
    if (bytes == nullptr) {
        std::fprintf(stderr, "songgen: %s; no WAV written\n",
                     VoiceRefusal(path->c_str(), fault, facts, kEnglish).c_str());
    }
    return bytes;
}

// name as text a terminal shows: each control byte (a NUL from a source
// read in the wrong encoding, say) as \xNN.
std::string ShownName(const std::string& name) {
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        shown += escaped;
    }
    return shown;
}

// Names, once each, the syllables that have no reading and are sung on ん.
void ReportUnread(const SongScore& score) {
    std::string names;
    for (std::uint32_t i = 0; i < score.noteCount; ++i) {
        const ScoreNote& note = score.notes[i];
        const auto* text = reinterpret_cast<const std::uint8_t*>(note.cp932);
        if (ReadSyllable(text, note.cp932Size).sound != kSoundUnread) continue;
        const std::string name = ShownName(std::string(note.lyric, note.lyricSize));
        if (("、" + names + "、").find("、" + name + "、") != std::string::npos) continue;
        names += (names.empty() ? "" : "、") + name;
    }
    if (!names.empty()) std::fprintf(stderr, "songgen: sung on ん, having no reading: %s\n", names.c_str());
}

// The song sung with the voice, whole, in *size bytes for std::free; null
// after a message when the voice is not there, does not fit or fails.
std::uint8_t* SingSong(const Options& options, const SongScore& score, std::uint32_t* size) {
    std::string voice;
    std::uint32_t voiceSize = 0;
    std::uint8_t* voiceBytes = FindVoice(options, &voice, &voiceSize);
    if (voiceBytes == nullptr) return nullptr;
    SongVoice* song = static_cast<SongVoice*>(std::malloc(sizeof(SongVoice)));
    const bool ready = song != nullptr && LoadSinger(voiceBytes, voiceSize) && BeginSong(song, &score, options.octave);
    std::free(voiceBytes);
    if (ready) ReportUnread(score);
    std::uint8_t* wav = ready ? NewSungWav(song, size) : nullptr;
    ReleaseSinger();
    std::free(song);
    if (wav == nullptr) {
        std::fprintf(stderr, "songgen: the song could not be sung with the voice %s; no WAV written\n", voice.c_str());
    }
    return wav;
}

// The song sung into options.wav, a file or "-"; nothing when it is null.
// False after a message when it was not written: the song sung whole
// first, so that a file, or standard output, that fails is the one blamed,
// and nothing of a WAV is left when the voice fails.
bool PutSungSong(const Options& options, const SongScore& score) {
    if (options.wav == nullptr) return true;
    std::uint32_t size = 0;
    std::uint8_t* wav = SingSong(options, score, &size);
    if (wav == nullptr) return false;
    // A file that cannot be written says "death" itself; standard output
    // says so in FlushStandardOutput.
    const bool written = ToOutput(options.wav) ? std::fwrite(wav, 1, size, stdout) == size
                                               : WriteWavFile(options.wav, wav, size);
    std::free(wav);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareConsoleOutput();
    argv = Utf8Arguments(&argc, argv);
    Options options = {0, false, 0, nullptr, nullptr, nullptr, nullptr, kDefaultOctave};
    if (const int status = ParseOptions(argc, argv, &options)) return status;
    SongScore score = {};
    std::vector<LeftOutLine> leftOut;
    // The song's score is captured when a text of it is wanted.
    const bool textWanted = options.musicxml != nullptr || options.ust != nullptr || options.wav != nullptr;
    const SongReport report =
        GenerateReportedSong(options.tickGiven ? options.tick : GetTickCount(), options.key,
                             textWanted ? &score : nullptr, &leftOut);
    // The "death" box has said it on standard error.
    if (report.noBuffers) return kExitNotWritten;
    if (report.refusal != kSourceUsable) {
        std::fprintf(stderr, "%s\n", RefusalReason(report, kEnglish).c_str());
        // No source is usable on a system that cannot convert it.
        return report.refusal == kSourceNoConverter ? kExitNotWritten : kExitRefused;
    }
    ReportLeftOut(leftOut);
    const bool textsWritten = PrintLyricsAndTexts(options, score, report);
    const bool sung = PutSungSong(options, score);
    const bool printed = FlushStandardOutput();
    return report.lyricsWritten && report.songWritten && textsWritten && sung && printed
               ? 0
               : kExitNotWritten;
}
