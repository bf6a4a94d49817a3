/*
 * Builds the title by joining note lyrics in order, writing or only counting them, and decodes the
 * result to UTF-8 in one go.
 */
#include "score/song_title.h"

#include "platform/text_codec.h"
#include "score/text_put.h"

std::uint32_t PutSongTitle(std::uint8_t* dst, const SongScore& score) {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < score.noteCount && i < kSongSyllables; ++i) {
        const ScoreNote& note = score.notes[i];
        n += PutPlainCp932(At(dst, n), note.cp932, note.cp932Size);
        // Checked after the append, so the note that ends the phrase is included.
        if (note.phraseEnd) break;
    }
    return n;
}

std::string SongTitleUtf8(const SongScore& score) {
    char cp932[kSongTitleCapacity];
    const std::uint32_t size = PutSongTitle(reinterpret_cast<std::uint8_t*>(cp932), score);
    return Cp932ToUtf8(cp932, size);
}
