// The engine of the browser edition: the C functions that web/engine.js
// calls. A generation runs as on the desktop, in the current directory of
// the module's in-memory file system: the page's bytes become "source.txt",
// and "tmp.txt" and "random.mid" are read back once written.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/source_limits.h"
#include "headless/reported_song.h"
#include "headless/source_texts.h"
#include "music/key_scale.h"
#include "platform/headless_ui.h"
#include "platform/text_codec.h"
#include "platform/winapi.h"
#include "score/song_texts.h"
#include "shell/resource.h"

namespace {

enum Output { kOutputLyrics, kOutputSong, kOutputMusicXml, kOutputUst, kOutputCount };

const char* const kOutputNames[] = {"tmp.txt", "random.mid"};

// What the last call handed to the page: NUL-terminated UTF-8 texts and
// the bytes of the files.
struct Result {
    std::string reason;
    std::string leftOut;
    std::string resultText;
    std::vector<std::uint8_t> outputs[kOutputCount];
};

Result g_result;                    // the last generation's
std::vector<std::uint8_t> g_source;  // the page's bytes of the source, before they are saved
std::string g_label;                // the last label asked for

// The text of one of the dialog's controls, as UTF-8.
std::string ControlText(int id) {
    char text[256] = "";
    GetWindowTextA(GetDlgItem(g_dialog, id), text, sizeof text);
    return Cp932ToUtf8(text, std::strlen(text));
}

// The dialog's controls for key, as the dialog sets them at each step.
void ShowKey(int key) {
    if (g_dialog == nullptr) g_dialog = HeadlessCreateDialog();
    g_keyState.keyIndex = static_cast<std::int8_t>(key);
    BuildScale(g_keyState.keyIndex);
    ShowKeyName();
}

bool WriteWholeFile(const char* name, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::vector<std::uint8_t> ReadWholeFile(const char* name) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return bytes;
    std::uint8_t chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(file);
    return bytes;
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
    SongScore score = {};
    std::vector<LeftOutLine> leftOut;
    for (const char* name : kOutputNames) std::remove(name);
    const SongReport report = GenerateReportedSong(tick, key, &score, &leftOut);
    HeadlessForgetMessageBoxes();
    if (report.refusal != kSourceUsable) return report;
    g_result.leftOut = LeftOutText(leftOut);
    for (int i = kOutputLyrics; i <= kOutputSong; ++i) {
        g_result.outputs[i] = ReadWholeFile(kOutputNames[i]);
    }
    KeepText(NewMusicXmlText, score, kOutputMusicXml);
    KeepText(NewUstText, score, kOutputUst);
    return report;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int rs_key_count() {
    return kKeyCount;
}

// The dialog's key label for key, UTF-8; empty for no key.
EMSCRIPTEN_KEEPALIVE const char* rs_key_name(int key) {
    if (key < 0 || key >= static_cast<int>(kKeyCount)) return "";
    ShowKey(key);
    g_label = ControlText(IDC_KEY_NAME);
    return g_label.c_str();
}

// The dialog's scale label for key, UTF-8; empty for no key.
EMSCRIPTEN_KEEPALIVE const char* rs_scale_text(int key) {
    if (key < 0 || key >= static_cast<int>(kKeyCount)) return "";
    ShowKey(key);
    g_label = ControlText(IDC_SCALE_NOTES);
    return g_label.c_str();
}

// Room for size bytes of the source, which the page fills before
// rs_generate; null when there is no memory for it.
EMSCRIPTEN_KEEPALIVE std::uint8_t* rs_source_buffer(std::uint32_t size) {
    g_source.resize(size);
    return g_source.data();
}

// Composes a song from the bytes of rs_source_buffer, a file of savedSize
// bytes as saved (more than the buffer holds when it is over the limit),
// seeded by tick in key 0 to 11. Returns 1 when the song was made, 0 when
// the source was refused or the memory ran out (rs_reason says why; no
// output is kept), -1 for a key out of range.
EMSCRIPTEN_KEEPALIVE int rs_generate(std::uint32_t tick, int key, double savedSize) {
    if (key < 0 || key >= static_cast<int>(kKeyCount)) return -1;
    g_result = {};
    SongReport report = {};
    if (savedSize > kSourceMaxSize) {
        report = TooLargeReport(savedSize);
    } else if (!WriteWholeFile("source.txt", g_source)) {
        report.refusal = kSourceNotOpened;
    } else {
        report = Generate(tick, key);
    }
    g_source.clear();
    if (report.refusal != kSourceUsable) {
        g_result.reason = RefusalReason(report);
        return 0;
    }
    if (report.noBuffers || !report.lyricsWritten || !report.songWritten) {
        g_result = {};
        g_result.reason = "death";  // what the desktop's box says then: no memory was left
        return 0;
    }
    g_result.resultText = Cp932ToUtf8(report.lyrics, std::strlen(report.lyrics));
    return 1;
}

// The last refusal's reason, UTF-8; empty after a song.
EMSCRIPTEN_KEEPALIVE const char* rs_reason() {
    return g_result.reason.c_str();
}

// The lines naming what the last source's conversion left out, as songgen
// writes them on standard error; empty when nothing was.
EMSCRIPTEN_KEEPALIVE const char* rs_left_out() {
    return g_result.leftOut.c_str();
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
