/*
 * Turns the bytes of a song file back into notes in a single forward pass. ReadSongFile checks the
 * chunk names and starts a Walk, TakeTrack alternates delta times with events, and TakeEvent hands
 * them to StartNote, EndNote or TakeMeta. The note being built sits in notes[noteCount] and counts
 * only once EndNote raises noteCount. A false from any step ends the whole read. CaptureSongScore
 * first puts the file together in memory from the header block and the track buffer.
 */
#include "score/track_reader.h"

#include <cstring>
#include <string>

#include "common/globals.h"
#include "music/melody.h"
#include "platform/text_codec.h"
#include "smf/smf_writer.h"

namespace {

constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint32_t kDefaultTempo = 500000;  // MIDI's tempo when a file sets none

// The bytes of the track still to read.
struct Cursor {
    const std::uint8_t* at;
    const std::uint8_t* end;
};

// The state of one read; records, when not null, is indexed by note number.
struct Walk {
    Cursor cursor;
    std::uint32_t time;  // ticks from the start of the track
    bool open;           // notes[noteCount] has started and not yet ended
    bool ended;          // the end-of-track event was read
    const SyllableRecord* records;
    SongScore* score;
};

bool AtEnd(const Cursor* c) {
    return c->at == c->end;
}

bool TakeByte(Cursor* c, std::uint8_t* byte) {
    if (AtEnd(c)) return false;
    *byte = *c->at++;
    return true;
}

// A variable-length number of at most 4 bytes, 7 bits each, high bit = more.
bool TakeNumber(Cursor* c, std::uint32_t* value) {
    *value = 0;
    // The bytes 81 70 give 1 * 128 + 112 = 240. A fourth byte that still has its high bit set
    // fails.
    for (int i = 0; i < 4; ++i) {
        std::uint8_t byte = 0;
        if (!TakeByte(c, &byte)) return false;
        *value = (*value << 7) | (byte & 0x7Fu);
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

bool StartNote(Walk* w, std::uint8_t pitch) {
    SongScore* s = w->score;
    if (w->open || s->noteCount >= kSongSyllables || w->time % kNoteTicks != 0) return false;
    // The slot is cleared because the score may hold an earlier song, and TakeLyric relies on
    // cp932Size being 0.
    ScoreNote* note = &s->notes[s->noteCount];
    *note = ScoreNote{};
    note->pitch = pitch;
    note->onset = w->time;
    note->phraseEnd = w->records != nullptr && w->records[s->noteCount].phraseEnd != 0;
    w->open = true;
    return true;
}

bool EndNote(Walk* w, std::uint8_t pitch) {
    SongScore* s = w->score;
    if (!w->open || s->notes[s->noteCount].pitch != pitch) return false;
    ScoreNote* note = &s->notes[s->noteCount];
    note->ticks = w->time - note->onset;
    // The length is known only now, from the time that has passed since the onset.
    if (note->ticks != static_cast<std::uint32_t>(kNoteTicks)) return false;
    w->open = false;
    ++s->noteCount;
    return true;
}

bool TakeLyric(Walk* w, std::uint32_t length) {
    // The length is checked before the copy, which would otherwise run past cp932.
    if (!w->open || length > kLyricCp932Capacity) return false;
    ScoreNote* note = &w->score->notes[w->score->noteCount];
    // A lyric must stand at the same tick as its note's start, after the note-on.
    if (note->cp932Size != 0 || note->onset != w->time) return false;
    for (std::uint32_t i = 0; i < length; ++i) {
        std::uint8_t byte = 0;
        if (!TakeByte(&w->cursor, &byte)) return false;
        note->cp932[i] = static_cast<char>(byte);
    }
    note->cp932Size = static_cast<std::uint8_t>(length);
    const std::string utf8 = Cp932ToUtf8(note->cp932, length);
    if (utf8.size() > sizeof note->lyric) return false;
    std::memcpy(note->lyric, utf8.data(), utf8.size());
    note->lyricSize = static_cast<std::uint8_t>(utf8.size());
    return true;
}

// A meta event after its FF: the lyric and the tempo are kept, others skipped.
bool TakeMeta(Walk* w) {
    std::uint8_t type = 0;
    std::uint32_t length = 0;
    if (!TakeByte(&w->cursor, &type) || !TakeNumber(&w->cursor, &length)) return false;
    // TakeLyric reads the payload itself, so it must not reach the loop below.
    if (type == kMetaLyric) return TakeLyric(w, length);
    if (type == kMetaEndOfTrack) w->ended = true;
    std::uint32_t value = 0;
    // Even a skipped event's bytes must be consumed to reach the next delta time. The value builds
    // up high byte first: 07 A1 20 is 500000.
    for (std::uint32_t i = 0; i < length; ++i) {
        std::uint8_t byte = 0;
        if (!TakeByte(&w->cursor, &byte)) return false;
        value = (value << 8) | byte;
    }
    if (type == kMetaTempo && length == 3) w->score->tempo = value;
    return true;
}

bool TakeEvent(Walk* w) {
    std::uint8_t status = 0;
    std::uint8_t pitch = 0;
    std::uint8_t velocity = 0;
    if (!TakeByte(&w->cursor, &status)) return false;
    if (status == kMetaEvent) return TakeMeta(w);
    const std::uint8_t kind = status & 0xF0;
    // Every event needs its own status byte; MIDI's running status is refused here.
    if (kind != kNoteOn && kind != kNoteOff) return false;
    if (!TakeByte(&w->cursor, &pitch) || !TakeByte(&w->cursor, &velocity)) return false;
    // A note-on with velocity 0 is a note-off by MIDI convention.
    if (kind == kNoteOn && velocity > 0) return StartNote(w, pitch);
    return EndNote(w, pitch);
}

// The track is a delta time, then events each followed by the next delta.
bool TakeTrack(Walk* w) {
    std::uint32_t delta = 0;
    if (!TakeNumber(&w->cursor, &delta)) return false;
    while (!w->ended && !AtEnd(&w->cursor)) {
        w->time += delta;
        if (!TakeEvent(w)) return false;
        // No delta time follows the end of track, so none is read then.
        if (!w->ended && !TakeNumber(&w->cursor, &delta)) return false;
    }
    return !w->open;
}

}  // namespace

std::uint32_t SongTempo(const SongScore& score) {
    return score.tempo != 0 ? score.tempo : kDefaultTempo;
}

bool ReadSongFile(const std::uint8_t* file, std::uint32_t size, const SyllableRecord* records,
                  std::int8_t keyIndex, SongScore* score) {
    score->complete = false;
    score->keyIndex = keyIndex;
    // 0 stands for no tempo read yet, which the last check below turns into a failure.
    score->tempo = 0;
    score->noteCount = 0;
    // The size is tested first, before either memcmp touches the file.
    if (size <= kTrackStartOffset || std::memcmp(file, "MThd", 4) != 0 ||
        std::memcmp(file + kHeaderChunkSize, "MTrk", 4) != 0) {
        return false;
    }
    Walk walk = {{file + kTrackStartOffset, file + size}, 0, false, false, records, score};
    // After a failure the notes read so far stay in score, so complete decides whether they count.
    score->complete = TakeTrack(&walk) && score->tempo != 0;
    return score->complete;
}

void CaptureSongScore(void* context, const std::uint8_t* records, const std::uint8_t* trackBuffer,
                      std::uint32_t eventBytes) {
    auto* score = static_cast<SongScore*>(context);
    // The song file as WriteSongFile wrote it: the header block it patched,
    // then the events and the end of track it appended to them.
    std::uint8_t file[kHeaderBlockSize + kTrackBufferSize];
    const std::uint32_t trackBytes = eventBytes + kEndOfTrackSize;
    // A track that does not fit leaves an empty score, with complete false, instead of overrunning
    // file.
    if (trackBytes > kTrackBufferSize) {
        *score = SongScore{};
        return;
    }
    std::memcpy(file, g_headerBlock, kHeaderBlockSize);
    std::memcpy(file + kHeaderBlockSize, trackBuffer, trackBytes);
    // The result needs no check here, as score->complete carries it. The key and the header block
    // are read from globals, so they must still belong to this song.
    ReadSongFile(file, kHeaderBlockSize + trackBytes, RecordsOf(records), g_keyState.keyIndex, score);
}
