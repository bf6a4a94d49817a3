// One whole generation: the work of the "生成" button.
#ifndef RANDOMSONG_MUSIC_GENERATE_H
#define RANDOMSONG_MUSIC_GENERATE_H

#include <cstdint>

constexpr char kSourceFailureCaption[] = "source.txt\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73";  // source.txt読み込み失敗

// Seeds the random generator with the tick count, cuts "source.txt" into
// syllables and writes "tmp.txt" and "random.mid" in the key of g_keyState.
// An unusable source is reported in a message box and writes nothing.
void GenerateSong();

// GenerateSong with a given tick count in place of the system's.
void GenerateSongFromTick(std::uint32_t tick);

#endif  // RANDOMSONG_MUSIC_GENERATE_H
