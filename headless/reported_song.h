// The one generation that songgen and the browser edition's engine both
// run, with what it tells them besides the files.
#ifndef RANDOMSONG_HEADLESS_REPORTED_SONG_H
#define RANDOMSONG_HEADLESS_REPORTED_SONG_H

#include <cstdint>
#include <vector>

#include "headless/source_texts.h"
#include "music/generate.h"
#include "score/track_reader.h"

// One generation from tick in key (0 to 11), from "source.txt" to "tmp.txt"
// and "random.mid" in the current directory: the song's score goes to score
// unless it is null, and what the source's conversion leaves out to
// leftOut.
SongReport GenerateReportedSong(std::uint32_t tick, int key, SongScore* score,
                                std::vector<LeftOutLine>* leftOut);

#endif  // RANDOMSONG_HEADLESS_REPORTED_SONG_H
