#include "score/xml_text.h"

#include "platform/utf8.h"
#include "score/text_put.h"

namespace {

// The text that stands for byte in character data, or null when it stands
// for itself.
const char* EscapeOf(unsigned char byte) {
    switch (byte) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    // As references, so that a reader's line-end and attribute normalisation
    // leaves them as they are.
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return byte < 0x20 ? kReplacementUtf8 : nullptr;
    }
}

}  // namespace

std::uint32_t PutXmlEscaped(std::uint8_t* dst, const char* text, std::size_t size) {
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char* escape = EscapeOf(static_cast<unsigned char>(text[i]));
        std::uint8_t* at = At(dst, total);
        total += escape != nullptr ? PutLiteral(at, escape) : PutBytes(at, text + i, 1);
    }
    return total;
}
