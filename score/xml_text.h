// Character data of an XML document, written like the other text pieces
// (score/text_put.h): at dst, or only counted when dst is null.
#ifndef RANDOMSONG_SCORE_XML_TEXT_H
#define RANDOMSONG_SCORE_XML_TEXT_H

#include <cstddef>
#include <cstdint>

// size bytes of UTF-8 character data, escaped for an element or an attribute
// value: & < > " ' as entities, tab, LF and CR as character references, and
// any other control character below U+0020, which XML cannot carry, as U+FFFD.
std::uint32_t PutXmlEscaped(std::uint8_t* dst, const char* text, std::size_t size);

#endif  // RANDOMSONG_SCORE_XML_TEXT_H
