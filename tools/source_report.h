// What songgen says of a source: why it was refused, and which characters
// its conversion left out.
#ifndef RANDOMSONG_TOOLS_SOURCE_REPORT_H
#define RANDOMSONG_TOOLS_SOURCE_REPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "music/generate.h"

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

// Names on standard error, line by line, the characters that the conversion
// of "source.txt" left out of the song.
void ReportLeftOut(const std::vector<LeftOutLine>& lines);

#endif  // RANDOMSONG_TOOLS_SOURCE_REPORT_H
