/*
 * Encodes a score as UST text in one pass: version, settings, a numbered section for each note and
 * each gap before a note, and the end mark. Each Put function returns its length, and the running
 * sum n gives the next one its place, so the same code measures and writes. Lyrics and title come
 * from the song file's CP932 bytes, not from the UTF-8 form.
 */
#include "score/ust_writer.h"

#include "score/song_title.h"
#include "score/text_put.h"

namespace {

constexpr std::uint64_t kHundredthsPerMinute = std::uint64_t{100} * kMicrosecondsPerMinute;

// A line "name" value CR LF.
std::uint32_t PutNumberLine(std::uint8_t* dst, const char* name, std::uint32_t value) {
    std::uint32_t n = PutLiteral(dst, name);
    n += PutDecimal(At(dst, n), static_cast<std::int32_t>(value));
    return n + PutLiteral(At(dst, n), "\r\n");
}

// [#number], the number with at least four digits.
std::uint32_t PutSectionName(std::uint8_t* dst, std::uint32_t number) {
    std::uint32_t n = PutLiteral(dst, "[#");
    // One zero for each of 1000, 100 and 10 that exceeds number: 7 gives 0007, 42 gives 0042, and
    // 12345 stays whole.
    for (std::uint32_t limit = 1000; limit > 1 && number < limit; limit /= 10) {
        n += PutLiteral(At(dst, n), "0");
    }
    n += PutDecimal(At(dst, n), static_cast<std::int32_t>(number));
    return n + PutLiteral(At(dst, n), "]\r\n");
}

// One section: what UTAU writes for a note it has just been given.
std::uint32_t PutSection(std::uint8_t* dst, std::uint32_t number, std::uint32_t length,
                         const char* lyric, std::uint32_t lyricSize, std::uint8_t pitch) {
    std::uint32_t n = PutSectionName(dst, number);
    n += PutNumberLine(At(dst, n), "Length=", length);
    n += PutLiteral(At(dst, n), "Lyric=");
    n += PutPlainCp932(At(dst, n), lyric, lyricSize);
    n += PutLiteral(At(dst, n), "\r\n");
    n += PutNumberLine(At(dst, n), "NoteNum=", pitch);
    return n + PutLiteral(At(dst, n), "PreUtterance=\r\nIntensity=100\r\nModulation=0\r\n");
}

}  // namespace

std::uint32_t PutUstVersion(std::uint8_t* dst) {
    return PutLiteral(dst, "[#VERSION]\r\nUST Version1.2\r\n");
}

std::uint32_t PutUstSetting(std::uint8_t* dst, const SongScore& score) {
    // Half of it is added below to round to the nearest hundredth: 857143 gives 7000, that is
    // 70.00, where plain division would give 69.99.
    const std::uint32_t tempo = SongTempo(score);
    // Up to 6000000000 for the shortest tempo, 1 microsecond: 64 bits.
    const std::uint64_t hundredths = (kHundredthsPerMinute + tempo / 2) / tempo;
    // The last two digits are put one by one to keep a leading zero: 12005 gives 120 and .05.
    const char decimals[] = {'.', static_cast<char>('0' + hundredths / 10 % 10),
                             static_cast<char>('0' + hundredths % 10), '\0'};
    std::uint32_t n = PutLiteral(dst, "[#SETTING]\r\nTempo=");
    n += PutDecimal(At(dst, n), static_cast<std::int32_t>(hundredths / 100));
    n += PutLiteral(At(dst, n), decimals);
    n += PutLiteral(At(dst, n), "\r\nTracks=1\r\nProjectName=");
    n += PutSongTitle(At(dst, n), score);
    return n + PutLiteral(At(dst, n), "\r\nMode2=True\r\n");
}

std::uint32_t PutUstNote(std::uint8_t* dst, std::uint32_t number, const ScoreNote& note) {
    return PutSection(dst, number, note.ticks * kUstPerTick, note.cp932, note.cp932Size, note.pitch);
}

std::uint32_t PutUstRest(std::uint8_t* dst, std::uint32_t number, std::uint32_t ticks) {
    return PutSection(dst, number, ticks * kUstPerTick, "R", 1, kUstRestPitch);
}

std::uint32_t PutUstTrackEnd(std::uint8_t* dst) {
    return PutLiteral(dst, "[#TRACKEND]\r\n");
}

std::uint32_t EncodeUst(std::uint8_t* dst, const SongScore& score) {
    std::uint32_t n = PutUstVersion(dst);
    n += PutUstSetting(At(dst, n), score);
    std::uint32_t section = 0;
    std::uint32_t pos = 0;  // ticks of the song file written so far
    for (std::uint32_t i = 0; i < score.noteCount && i < kSongSyllables; ++i) {
        const ScoreNote& note = score.notes[i];
        // After a note from 0 to 60, an onset of 120 gives a rest of 60 ticks; notes that touch
        // get none. Notes and rests share one run of section numbers from 0.
        if (note.onset > pos) n += PutUstRest(At(dst, n), section++, note.onset - pos);
        n += PutUstNote(At(dst, n), section++, note);
        pos = note.onset + note.ticks;
    }
    // No rest follows the last note.
    return n + PutUstTrackEnd(At(dst, n));
}
