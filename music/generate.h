// One whole generation: the work of the "生成" button.
#ifndef RANDOMSONG_MUSIC_GENERATE_H
#define RANDOMSONG_MUSIC_GENERATE_H

#include <cstdint>

#include "common/globals.h"
#include "lyrics/lyric_text.h"

struct LeftOutSink;

constexpr char kSourceFailureCaption[] = "source.txt\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73";  // source.txt読み込み失敗

// What one generation did, for a caller that reports it in its own way.
struct SongReport {
    SourceRefusal refusal;          // why the source was refused; kSourceUsable when taken
    std::uint32_t sourceSize;       // bytes of the source opened (INVALID_FILE_SIZE past 4 GiB);
                                    // 0 when none could be opened
    SourceEncoding sourceEncoding;  // what the source was saved in; CP932 until one is read
    bool lyricsWritten;             // "tmp.txt" now holds the lyrics
    bool songWritten;               // "random.mid" now holds the song
    bool noBuffers;                 // the press could not obtain its buffers: nothing was
                                    // written, and the "death" box was shown
    char lyrics[kDisplayTextSize];  // the text shown in IDC_RESULT, NUL-terminated; empty
                                    // unless the source was taken
};

// Hears of a song once its events are composed, while the records (the
// start of the work buffer) and the track buffer are still alive; eventBytes
// counts the events, the end of track not included. A null onComposed is
// none.
struct SongObserver {
    void (*onComposed)(void* context, const std::uint8_t* records, const std::uint8_t* trackBuffer,
                       std::uint32_t eventBytes);
    void* context;  // handed to onComposed as it is
};

// Seeds the random generator with the tick count, cuts "source.txt" into
// syllables and writes "tmp.txt" and "random.mid" in the key of g_keyState.
// An unusable source is reported in the source-failure box and writes
// nothing; so are buffers that cannot be obtained, in the "death" box.
void GenerateSong();

// GenerateSong with a given tick count in place of the system's, showing
// the same boxes, and what it did. The composed song is shown to observer,
// and what the source's conversion leaves out is told to leftOut (null for
// none). A call made while another generation is under way (from one of its
// boxes) does nothing and reports no file written.
SongReport GenerateSongFromTick(std::uint32_t tick, SongObserver observer,
                                const LeftOutSink* leftOut);

#endif  // RANDOMSONG_MUSIC_GENERATE_H
