// What the programs without the dialog, songgen and the browser edition's
// engine, say of a source in words: why it was refused, and which
// characters its conversion left out. songgen says it in English, the page
// in Japanese: each reason is one function that holds its text in both.
#ifndef RANDOMSONG_HEADLESS_SOURCE_TEXTS_H
#define RANDOMSONG_HEADLESS_SOURCE_TEXTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "common/text_language.h"
#include "music/generate.h"

// The characters (code points) a source's conversion left out of one line.
struct LeftOutLine {
    std::uint32_t line;
    std::vector<std::uint32_t> characters;
};

// What was wrong with the source of a refused generation, in plain words.
std::string RefusalReason(const SongReport& report, TextLanguage language);

// A LeftOutSink's take: adds character to its line in context, a
// std::vector<LeftOutLine>.
void CollectLeftOut(void* context, std::uint32_t line, std::uint32_t character);

// The lines that name, line by line, the characters that the conversion of
// "source.txt" left out of the song, each ended by LF; empty for none.
std::string LeftOutText(const std::vector<LeftOutLine>& lines, TextLanguage language);

// Writes LeftOutText in English on standard error.
void ReportLeftOut(const std::vector<LeftOutLine>& lines);

#endif  // RANDOMSONG_HEADLESS_SOURCE_TEXTS_H
