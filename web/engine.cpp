// The engine of the browser edition: the C functions that web/engine.js
// calls. A generation runs as songgen runs it, in the current directory of
// the module's in-memory file system: the page's bytes become "source.txt",
// "tmp.txt" and "random.mid" are read back once written, and the MusicXML
// score and the UST are made in memory from the same song.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/output_names.h"
#include "common/source_limits.h"
#include "headless/reported_song.h"
#include "headless/source_texts.h"
#include "music/key_scale.h"
#include "platform/headless_ui.h"
#include "platform/text_codec.h"
#include "platform/winapi.h"
#include "score/pitch_names.h"
#include "score/song_texts.h"
#include "score/track_reader.h"
#include "smf/smf_writer.h"
#include "voice/voice_file.h"
#include "web/whole_file.h"

namespace {

enum Output { kOutputLyrics, kOutputSong, kOutputMusicXml, kOutputUst, kOutputCount };

const char* const kOutputNames[] = {kLyricsFileName, kSongFileName};

// What the last call handed to the page: NUL-terminated UTF-8 texts, the
// words in each TextLanguage, and the bytes of the files.
struct Result {
    std::string reason[kLanguageCount];
    std::string leftOut[kLanguageCount];
    std::string resultText;
    std::vector<std::uint8_t> outputs[kOutputCount];
};

// What rs_generate returns, for web/engine.js.
enum Outcome {
    kOutcomeSong = 1,      // the song was made
    kOutcomeRefused = 0,   // the source was refused
    kOutcomeNoKey = -1,    // the key is out of range
    kOutcomeDeath = -2,    // the memory ran out, or an output could not be written
};

Result g_result;                       // the last generation's
std::uint8_t* g_source = nullptr;      // the page's bytes of the source, before they are saved;
                                       // null when rs_source_buffer found no memory
std::uint32_t g_sourceBufferSize = 0;  // the bytes g_source holds
std::string g_label;                   // the last label or size refusal asked for
SongScore g_notes;                     // the notes of the last song made or song file read
std::vector<std::uint8_t> g_songFile;  // the page's song file, until rs_read_song reads it
std::string g_syllable;                // the last syllable asked for, NUL-terminated

// Frees the source's buffer once the source is saved or refused.
void ReleaseSource() {
    std::free(g_source);
    g_source = nullptr;
    g_sourceBufferSize = 0;
}

bool IsLanguage(int language) {
    return language == kEnglish || language == kJapanese;
}

// text, a CP932 label, as UTF-8 in g_label.
const char* KeepLabel(const char* text) {
    g_label = Cp932ToUtf8(text, std::strlen(text));
    return g_label.c_str();
}

// A source over the limit as saved, refused from its size alone: so much of
// it never needs to reach the engine.
SongReport TooLargeReport(double savedSize) {
    SongReport report = {};
    report.refusal = kSourceTooLarge;
    report.sourceSize = savedSize >= INVALID_FILE_SIZE ? INVALID_FILE_SIZE
                                                       : static_cast<std::uint32_t>(savedSize);
    return report;
}

// The text that encode makes of score, kept as output.
void KeepText(std::uint8_t* (*encode)(const SongScore&, std::uint32_t*), const SongScore& score,
              Output output) {
    std::uint32_t size = 0;
    std::uint8_t* text = encode(score, &size);
    if (text != nullptr) g_result.outputs[output].assign(text, text + size);
    std::free(text);
}

// One generation from the saved source, as songgen makes it.
SongReport Generate(std::uint32_t tick, int key) {
    SongScore& score = g_notes;
    score = {};
    std::vector<LeftOutLine> leftOut;
    for (const char* name : kOutputNames) std::remove(name);
    const SongReport report = GenerateReportedSong(tick, key, &score, &leftOut);
    HeadlessForgetMessageBoxes();
    if (report.refusal != kSourceUsable) return report;
    for (const TextLanguage language : {kEnglish, kJapanese}) {
        g_result.leftOut[language] = LeftOutText(leftOut, language);
    }
    for (int i = kOutputLyrics; i <= kOutputSong; ++i) {
        g_result.outputs[i] = ReadWholeFile(kOutputNames[i]);
    }
    KeepText(NewMusicXmlText, score, kOutputMusicXml);
    KeepText(NewUstText, score, kOutputUst);
    return report;
}

// Seconds from the start of the song to ticks into it, at the song's tempo.
double SecondsAt(std::uint32_t ticks) {
    return static_cast<double>(ticks) * SongTempo(g_notes) / (1e6 * kTicksPerQuarter);
}

bool IsNote(std::uint32_t i) {
    return g_notes.complete && i < g_notes.noteCount;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int rs_key_count() {
    return kKeyCount;
}

// The dialog's key label for key, UTF-8; empty for no key. The key the
// next song is made in stays as it was.
EMSCRIPTEN_KEEPALIVE const char* rs_key_name(int key) {
    if (key < 0 || key >= static_cast<int>(kKeyCount)) return "";
    return KeepLabel(KeyName(static_cast<std::int8_t>(key)));
}

// The dialog's scale label for key, UTF-8; empty for no key.
EMSCRIPTEN_KEEPALIVE const char* rs_scale_text(int key) {
    if (key < 0 || key >= static_cast<int>(kKeyCount)) return "";
    char text[kScaleTextSize];
    KeyScaleText(static_cast<std::int8_t>(key), text);
    return KeepLabel(text);
}

// The names of key's scale notes, as the score spells them ("A3 C4 D4 "),
// UTF-8; empty for no key.
EMSCRIPTEN_KEEPALIVE const char* rs_scale_names(int key) {
    if (key < 0 || key >= static_cast<int>(kKeyCount)) return "";
    const std::int8_t index = static_cast<std::int8_t>(key);
    g_label.assign(PutScaleNames(nullptr, index), '\0');
    PutScaleNames(reinterpret_cast<std::uint8_t*>(g_label.data()), index);
    return g_label.c_str();
}

// Samples a second of the singer's voice, for an audio context made before
// the singer is loaded.
EMSCRIPTEN_KEEPALIVE std::uint32_t rs_voice_sample_rate() {
    return kVoiceSamplingRate;
}

// The most bytes of a source that rs_generate reads: a source saved larger
// is refused by its saved size alone.
EMSCRIPTEN_KEEPALIVE std::uint32_t rs_source_bytes_needed() {
    return kSourceMaxSize;
}

// Room for size bytes of the source, which the page fills before
// rs_generate. Null when size is over rs_source_bytes_needed or there is no
// memory for it; rs_generate then reports that the memory ran out.
EMSCRIPTEN_KEEPALIVE std::uint8_t* rs_source_buffer(std::uint32_t size) {
    ReleaseSource();
    g_source = size <= kSourceMaxSize ? static_cast<std::uint8_t*>(std::malloc(size + 1)) : nullptr;
    g_sourceBufferSize = g_source != nullptr ? size : 0;
    return g_source;
}

// Composes a song from the bytes of rs_source_buffer, which it then frees:
// a file of savedSize bytes as saved (more than the buffer holds when it is
// over the limit), seeded by tick in key 0 to 11. Returns an Outcome: 1 for
// a song; 0 for a refused source, rs_reason saying why; -2 when the memory
// ran out or an output could not be written, rs_reason being "death", the
// text of the desktop's box, which has no caption; -1 for a key out of
// range. Only a song keeps outputs.
EMSCRIPTEN_KEEPALIVE int rs_generate(std::uint32_t tick, int key, double savedSize) {
    if (key < 0 || key >= static_cast<int>(kKeyCount)) return kOutcomeNoKey;
    g_result = {};
    SongReport report = {};
    bool noSource = false;
    if (savedSize > kSourceMaxSize) {
        report = TooLargeReport(savedSize);
    } else if (g_source == nullptr) {
        noSource = true;
    } else if (!WriteWholeFile("source.txt", g_source, g_sourceBufferSize)) {
        report.refusal = kSourceNotOpened;
    } else {
        report = Generate(tick, key);
    }
    ReleaseSource();
    if (report.refusal != kSourceUsable) {
        for (const TextLanguage language : {kEnglish, kJapanese}) {
            g_result.reason[language] = RefusalReason(report, language);
        }
        return kOutcomeRefused;
    }
    if (noSource || report.noBuffers || !report.lyricsWritten || !report.songWritten) {
        g_result = {};
        g_result.reason[kEnglish] = g_result.reason[kJapanese] = "death";
        return kOutcomeDeath;
    }
    g_result.resultText = Cp932ToUtf8(report.lyrics, std::strlen(report.lyrics));
    return kOutcomeSong;
}

// The last refusal's reason in language (a TextLanguage: 0 songgen's
// English, 1 the page's Japanese), UTF-8; empty after a song or for no
// such language.
EMSCRIPTEN_KEEPALIVE const char* rs_reason(int language) {
    return IsLanguage(language) ? g_result.reason[language].c_str() : "";
}

// The lines naming what the last source's conversion left out, in language
// as rs_reason's (in English, as songgen writes them on standard error);
// empty when nothing was.
EMSCRIPTEN_KEEPALIVE const char* rs_left_out(int language) {
    return IsLanguage(language) ? g_result.leftOut[language].c_str() : "";
}

// The reason in language (as rs_reason's) that a source saved as savedSize
// bytes is refused for by its size alone, before any of it is read; empty
// for a size within the limit. The last generation's result stays.
EMSCRIPTEN_KEEPALIVE const char* rs_size_refusal(double savedSize, int language) {
    if (savedSize <= kSourceMaxSize || !IsLanguage(language)) return "";
    g_label = RefusalReason(TooLargeReport(savedSize), static_cast<TextLanguage>(language));
    return g_label.c_str();
}

// The last song's text of the result box, UTF-8.
EMSCRIPTEN_KEEPALIVE const char* rs_result_text() {
    return g_result.resultText.c_str();
}

// The bytes of the last song's output 0 (tmp.txt), 1 (random.mid), 2 (the
// MusicXML score) or 3 (the UST), and their count.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* rs_output_data(int output) {
    return output >= 0 && output < kOutputCount ? g_result.outputs[output].data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t rs_output_size(int output) {
    if (output < 0 || output >= kOutputCount) return 0;
    return static_cast<std::uint32_t>(g_result.outputs[output].size());
}

}  // extern "C"

extern "C" {

// Room for size bytes of a song file (random.mid), which the page fills
// before rs_read_song.
EMSCRIPTEN_KEEPALIVE std::uint8_t* rs_song_buffer(std::uint32_t size) {
    g_songFile.resize(size);
    return g_songFile.data();
}

// Reads the notes of the song file in rs_song_buffer as those of the song
// playing, in place of the last song made. Returns their count, or -1 when
// the bytes are not a song file of this program's.
EMSCRIPTEN_KEEPALIVE int rs_read_song() {
    const bool read = ReadSongFile(g_songFile.data(), static_cast<std::uint32_t>(g_songFile.size()),
                                   nullptr, 0, &g_notes);
    std::vector<std::uint8_t>().swap(g_songFile);
    return read ? static_cast<int>(g_notes.noteCount) : -1;
}

// The notes of the last song made (or read by rs_read_song), in order of
// onset: their count, 0 after a refusal.
EMSCRIPTEN_KEEPALIVE std::uint32_t rs_note_count() {
    return g_notes.complete ? g_notes.noteCount : 0;
}

// Note i's onset, seconds from the song's start; 0 past the last note.
EMSCRIPTEN_KEEPALIVE double rs_note_onset(std::uint32_t i) {
    return IsNote(i) ? SecondsAt(g_notes.notes[i].onset) : 0;
}

// Note i's length in seconds; 0 past the last note.
EMSCRIPTEN_KEEPALIVE double rs_note_length(std::uint32_t i) {
    return IsNote(i) ? SecondsAt(g_notes.notes[i].ticks) : 0;
}

// Note i's MIDI note number; 0 past the last note.
EMSCRIPTEN_KEEPALIVE int rs_note_pitch(std::uint32_t i) {
    return IsNote(i) ? g_notes.notes[i].pitch : 0;
}

// Note i's syllable, UTF-8, as the lyric event gives it; empty for none.
EMSCRIPTEN_KEEPALIVE const char* rs_note_syllable(std::uint32_t i) {
    if (!IsNote(i)) return "";
    g_syllable.assign(g_notes.notes[i].lyric, g_notes.notes[i].lyricSize);
    return g_syllable.c_str();
}

}  // extern "C"
