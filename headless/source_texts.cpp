#include "headless/source_texts.h"

#include <cstdio>

#include "common/source_limits.h"
#include "lyrics/source_conversion.h"
#include "platform/utf8.h"
#include "platform/winapi.h"

namespace {

// Why a source that could not be opened was refused, from what the name is.
std::string NotOpenedReason() {
    const DWORD attributes = GetFileAttributesA("source.txt");
    if (attributes == INVALID_FILE_ATTRIBUTES) return "source.txt is missing from the current directory";
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return "source.txt is not a regular file";
    }
    return "source.txt could not be opened: it is not readable or another program holds it open";
}

// Why a source that names its encoding by a byte order mark was refused.
std::string BadEncodingReason(SourceEncoding encoding) {
    if (encoding == kEncodingUtf8) {
        return "source.txt starts with the UTF-8 byte order mark, but is not valid UTF-8";
    }
    return std::string("source.txt starts with the UTF-16") +
           (encoding == kEncodingUtf16Be ? "BE" : "LE") +
           " byte order mark, but is not valid UTF-16 (an odd byte count, or a surrogate"
           " without its other half)";
}

// A source within the limit as saved is too large only once converted.
std::string TooLargeReason(const SongReport& report) {
    const std::string size = std::to_string(report.sourceSize);
    const std::string maxSize = std::to_string(kSourceMaxSize);
    if (report.sourceSize <= kSourceMaxSize) {
        return "source.txt is too large once converted to CP932: over " + maxSize +
               " bytes (it is " + size + " bytes as saved)";
    }
    if (report.sourceSize == INVALID_FILE_SIZE) {
        return "source.txt is too large (over 4 GiB; at most " + maxSize + " bytes)";
    }
    return "source.txt is too large: " + size + " bytes (at most " + maxSize + ")";
}

// A left-out character as a reader can tell it: itself and its code point,
// or the code point alone for one that does not show.
std::string Describe(std::uint32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF) return code;
    char utf8[kUtf8MaxBytes];
    return std::string(utf8, PutUtf8(utf8, c)) + " (" + code + ")";
}

}  // namespace

// What was wrong with the source, in plain words.
std::string RefusalReason(const SongReport& report) {
    const std::string size = std::to_string(report.sourceSize);
    const std::string minSize = std::to_string(kSourceMinSize);
    switch (report.refusal) {
    case kSourceNotOpened:
        return NotOpenedReason();
    case kSourceTooSmall:
        return "source.txt is too small: " + size + " bytes (it needs at least " + minSize + ")";
    case kSourceTooLarge:
        return TooLargeReason(report);
    case kSourceShortRead:
        return "source.txt could not be read whole, or changed while it was read (" + size +
               " bytes expected)";
    case kSourceNoLineEnd:
        return "source.txt has no CR LF line ends (lines must end with CR LF)";
    case kSourceNoLineChange:
        return "source.txt has no other line with text to move on to (it needs two or more lines of kana)";
    case kSourceBadEncoding:
        return BadEncodingReason(report.sourceEncoding);
    case kSourceNoConverter:
        return "source.txt needs converting to CP932, but this system cannot convert text to"
               " CP932 (iconv has no CP932 module)";
    case kSourceUsable:
        break;
    }
    return "source.txt was refused";
}

void CollectLeftOut(void* context, std::uint32_t line, std::uint32_t character) {
    auto* lines = static_cast<std::vector<LeftOutLine>*>(context);
    if (lines->empty() || lines->back().line != line) lines->push_back({line, ""});
    if (!lines->back().characters.empty()) lines->back().characters += ", ";
    lines->back().characters += Describe(character);
}

std::string LeftOutText(const std::vector<LeftOutLine>& lines) {
    std::string text;
    for (const LeftOutLine& l : lines) {
        text += "source.txt line " + std::to_string(l.line) + ": left out: " + l.characters + "\n";
    }
    return text;
}

void ReportLeftOut(const std::vector<LeftOutLine>& lines) {
    std::fputs(LeftOutText(lines).c_str(), stderr);
}
