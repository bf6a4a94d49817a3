// The files that a press of 「生成」 writes in the current directory.
#ifndef RANDOMSONG_COMMON_OUTPUT_NAMES_H
#define RANDOMSONG_COMMON_OUTPUT_NAMES_H

constexpr char kLyricsFileName[] = "tmp.txt";   // the lyrics
constexpr char kSongFileName[] = "random.mid";  // the song file

#endif  // RANDOMSONG_COMMON_OUTPUT_NAMES_H
