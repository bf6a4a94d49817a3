// The pieces of text an XML document is made of. Like every encoder of the
// program they write at dst and return the number of bytes written; with dst
// null they write nothing and return the count all the same, so that a
// document can be measured before it is written.
#ifndef RANDOMSONG_SCORE_XML_TEXT_H
#define RANDOMSONG_SCORE_XML_TEXT_H

#include <cstddef>
#include <cstdint>

// The bytes of a NUL-terminated literal (markup written by the program), as
// they are.
std::uint32_t PutXmlLiteral(std::uint8_t* dst, const char* literal);

// A number in decimal.
std::uint32_t PutXmlNumber(std::uint8_t* dst, std::int32_t value);

// size bytes of UTF-8 character data, escaped for an element or an attribute
// value: & < > " ' as entities, tab, LF and CR as character references, and
// any other control character below U+0020, which XML cannot carry, as U+FFFD.
std::uint32_t PutXmlEscaped(std::uint8_t* dst, const char* text, std::size_t size);

#endif  // RANDOMSONG_SCORE_XML_TEXT_H
