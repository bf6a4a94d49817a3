/*
 * Serves two text formats through one pair of helpers that take the encoder as a function pointer.
 * NewText measures, allocates and fills a buffer; WriteTextFile sends that buffer to a file and
 * frees it, while the New functions hand it to the caller.
 */
#include "score/song_texts.h"

#include <cassert>
#include <cstdlib>

#include "score/musicxml_writer.h"
#include "score/ust_writer.h"
#include "shell/output_file.h"

namespace {

using Encoder = std::uint32_t (*)(std::uint8_t* dst, const SongScore& score);

std::uint8_t* NewText(Encoder encode, const SongScore& score, std::uint32_t* size) {
    *size = 0;
    if (!score.complete) return nullptr;
    const std::uint32_t needed = encode(nullptr, score);
    auto* text = static_cast<std::uint8_t*>(std::malloc(needed));
    if (text == nullptr) return nullptr;
    // The buffer holds exactly the bytes counted, so an encoder must produce the same length in
    // both passes or it would run past the end.
    const std::uint32_t written = encode(text, score);
    assert(written == needed);
    *size = written;
    return text;
}

bool WriteTextFile(Encoder encode, const char* name, const SongScore& score) {
    HANDLE file = OpenOutputFile(name);
    std::uint32_t size = 0;
    std::uint8_t* text = NewText(encode, score, &size);
    DWORD written = 0;
    const bool ok = text != nullptr && WriteFile(file, text, size, &written, nullptr) &&
                    written == size;
    std::free(text);
    // Reached on every path, also when no text could be made.
    return CloseOutputFile(file, ok);
}

}  // namespace

std::uint8_t* NewMusicXmlText(const SongScore& score, std::uint32_t* size) {
    return NewText(EncodeMusicXml, score, size);
}

std::uint8_t* NewUstText(const SongScore& score, std::uint32_t* size) {
    return NewText(EncodeUst, score, size);
}

bool WriteMusicXmlFile(const char* name, const SongScore& score) {
    return WriteTextFile(EncodeMusicXml, name, score);
}

bool WriteUstFile(const char* name, const SongScore& score) {
    return WriteTextFile(EncodeUst, name, score);
}
