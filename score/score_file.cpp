/*
 * Turns a complete score into bytes on the heap by running the encoder twice, first with null to
 * learn the size and then into a buffer of that size, and writes them to a file.
 */
#include "score/score_file.h"

#include <cassert>
#include <cstdlib>

#include "score/musicxml_writer.h"
#include "shell/output_file.h"

std::uint8_t* NewScoreText(const SongScore& score, std::uint32_t* size) {
    *size = 0;
    if (!score.complete) return nullptr;
    const std::uint32_t needed = EncodeScore(nullptr, score);
    auto* text = static_cast<std::uint8_t*>(std::malloc(needed));
    if (text == nullptr) return nullptr;
    const std::uint32_t written = EncodeScore(text, score);
    assert(written == needed);
    *size = written;
    return text;
}

bool WriteScoreFile(const char* name, const SongScore& score) {
    HANDLE file = OpenOutputFile(name);
    std::uint32_t size = 0;
    std::uint8_t* text = NewScoreText(score, &size);
    DWORD written = 0;
    // A null text skips WriteFile, and a short write counts as failure.
    const bool ok = text != nullptr && WriteFile(file, text, size, &written, nullptr) &&
                    written == size;
    std::free(text);
    return CloseOutputFile(file, ok);
}
