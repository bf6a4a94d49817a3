// What songgen, and the browser edition, say of a source: why it was
// refused, and which characters its conversion left out; and the one
// generation both make, with what it tells them.
#ifndef RANDOMSONG_TOOLS_SOURCE_REPORT_H
#define RANDOMSONG_TOOLS_SOURCE_REPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "music/generate.h"
#include "score/track_reader.h"

// The characters a source's conversion left out, line by line.
struct LeftOutLine {
    std::uint32_t line;
    std::string characters;
};

// What was wrong with the source of a refused generation, in plain words.
std::string RefusalReason(const SongReport& report);

// A LeftOutSink's take: adds character to its line in context, a
// std::vector<LeftOutLine>.
void CollectLeftOut(void* context, std::uint32_t line, std::uint32_t character);

// The lines that name, line by line, the characters that the conversion of
// "source.txt" left out of the song, each ended by LF; empty for none.
std::string LeftOutText(const std::vector<LeftOutLine>& lines);

// Writes LeftOutText on standard error.
void ReportLeftOut(const std::vector<LeftOutLine>& lines);

// One generation from tick in key (0 to 11), from "source.txt" to "tmp.txt"
// and "random.mid" in the current directory: the song's score goes to score
// unless it is null, and what the source's conversion leaves out to
// leftOut.
SongReport GenerateReportedSong(std::uint32_t tick, int key, SongScore* score,
                                std::vector<LeftOutLine>* leftOut);

#endif  // RANDOMSONG_TOOLS_SOURCE_REPORT_H
