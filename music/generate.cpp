#include "music/generate.h"

#include <cstdlib>
#include <cstring>

#include "common/globals.h"
#include "common/output_names.h"
#include "common/random.h"
#include "common/records.h"
#include "lyrics/lyric_text.h"
#include "lyrics/syllables.h"
#include "music/melody.h"
#include "platform/winapi.h"
#include "shell/output_file.h"
#include "smf/smf_writer.h"

namespace {

// A press that cannot obtain its buffers writes nothing and says so once.
void ReportNoBuffers(SongReport* report) {
    report->noBuffers = true;
    ShowDeath();
}

// Writes "tmp.txt" and "random.mid" from the records of workBuffer, then
// shows the composed song to observer. Writes nothing when the track
// buffer cannot be obtained.
void WriteSong(const std::uint8_t* workBuffer, SongObserver observer, SongReport* report) {
    auto* trackBuffer = static_cast<std::uint8_t*>(std::calloc(kTrackBufferSize, 1));
    if (trackBuffer == nullptr) {
        ReportNoBuffers(report);
        return;
    }
    report->lyricsWritten = WriteLyricText(workBuffer, report->lyrics);
    HANDLE file = OpenOutputFile(kSongFileName);
    const std::uint32_t total = ComposeMelody(workBuffer, trackBuffer);
    report->songWritten = WriteSongFile(file, trackBuffer, total);
    if (observer.onComposed != nullptr) {
        observer.onComposed(observer.context, workBuffer, trackBuffer, total);
    }
    std::free(trackBuffer);
}

// Cuts "source.txt" into the records of workBuffer and writes the song from
// them, or shows the source-failure box.
void ComposeFromSource(std::uint8_t* workBuffer, SongObserver observer,
                       const LeftOutSink* leftOut, SongReport* report) {
    std::memset(workBuffer, 0, kRecordAreaSize);
    const bool usable = ExtractSyllables(workBuffer, leftOut);
    report->refusal = g_sourceRefusal;
    report->sourceSize = g_sourceRefusal == kSourceNotOpened ? 0 : g_sourceSize;
    report->sourceEncoding = g_sourceEncoding;
    if (usable) {
        WriteSong(workBuffer, observer, report);
    } else {
        MessageBoxA(nullptr, "", kSourceFailureCaption, MB_OK);
    }
}

}  // namespace

void GenerateSong() {
    GenerateSongFromTick(GetTickCount(), SongObserver{}, nullptr);
}

SongReport GenerateSongFromTick(std::uint32_t tick, SongObserver observer,
                                const LeftOutSink* leftOut) {
    SongReport report = {};
    report.refusal = kSourceUsable;
    // A message box of this generation lets the dialog run; a second press
    // then would write the same files under this one's feet.
    if (g_generating) return report;
    g_generating = true;
    SeedRandom(tick);
    // The text area is left as obtained: only the bytes read from the file are used.
    auto* workBuffer = static_cast<std::uint8_t*>(std::malloc(kWorkBufferSize));
    if (workBuffer == nullptr) {
        ReportNoBuffers(&report);
    } else {
        ComposeFromSource(workBuffer, observer, leftOut, &report);
        std::free(workBuffer);
    }
    g_generating = false;
    return report;
}
