/*
 * Puts the outcome of a generation into English or Japanese sentences. RefusalReason picks a
 * helper by the refusal code; the helpers take sizes and encoding from the report, except that a
 * source that could not be opened is looked up again on disk. Separately, CollectLeftOut gathers
 * characters into a list grouped by line, and LeftOutText later turns that list into text. Nothing
 * is kept here between calls: the report and the caller's list carry it all.
 */
#include "headless/source_texts.h"

#include <cstdio>

#include "common/source_limits.h"
#include "lyrics/source_conversion.h"
#include "platform/utf8.h"
#include "platform/winapi.h"

namespace {

// Why a source that could not be opened was refused, from what the name is.
std::string NotOpenedReason(TextLanguage language) {
    const bool ja = language == kJapanese;
    // Read now, not when the opening failed, so the message describes the name as it is at this
    // moment.
    const DWORD attributes = GetFileAttributesA("source.txt");
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return ja ? "source.txt が今のフォルダーにありません"
                  : "source.txt is missing from the current directory";
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return ja ? "source.txt は普通のファイルではありません" : "source.txt is not a regular file";
    }
    // Reached by elimination: the name exists and is neither a folder nor a device.
    return ja ? "source.txt を開けません：読むことが許されていないか、ほかのプログラムが開いたままです"
              : "source.txt could not be opened: it is not readable or another program holds it open";
}

std::string TooSmallReason(const SongReport& report, TextLanguage language) {
    const std::string size = std::to_string(report.sourceSize);
    const std::string minSize = std::to_string(kSourceMinSize);
    if (language == kJapanese) {
        return "source.txt が小さすぎます：" + size + " バイト（" + minSize + " バイト以上が要ります）";
    }
    return "source.txt is too small: " + size + " bytes (it needs at least " + minSize + ")";
}

// A source within the limit as saved is too large only once converted.
std::string TooLargeReason(const SongReport& report, TextLanguage language) {
    const bool ja = language == kJapanese;
    const std::string size = std::to_string(report.sourceSize);
    const std::string maxSize = std::to_string(kSourceMaxSize);
    // sourceSize counts the bytes as saved, so this test must come first. For example, 6000 ASCII
    // letters in UTF-8 are 6000 bytes, within the limit, but 12000 as full-width two-byte
    // characters.
    if (report.sourceSize <= kSourceMaxSize) {
        return ja ? "source.txt は CP932 に変換すると大きすぎます：" + maxSize +
                        " バイトを超えます（保存されたままでは " + size + " バイト）"
                  : "source.txt is too large once converted to CP932: over " + maxSize + " bytes (it is " +
                        size + " bytes as saved)";
    }
    // INVALID_FILE_SIZE is the largest 32-bit value and marks a size that does not fit, so it is
    // caught before the last message would print it as 4294967295 bytes.
    if (report.sourceSize == INVALID_FILE_SIZE) {
        return ja ? "source.txt が大きすぎます（4 GiB を超えます。" + maxSize + " バイトまでです）"
                  : "source.txt is too large (over 4 GiB; at most " + maxSize + " bytes)";
    }
    return ja ? "source.txt が大きすぎます：" + size + " バイト（" + maxSize + " バイトまでです）"
              : "source.txt is too large: " + size + " bytes (at most " + maxSize + ")";
}

// sourceSize is the size promised before the read. The bytes really read are not in the message,
// which therefore covers both too few and too many.
std::string ShortReadReason(const SongReport& report, TextLanguage language) {
    const std::string size = std::to_string(report.sourceSize);
    if (language == kJapanese) {
        return "source.txt を最後まで読めなかったか、読む間に変わりました（" + size + " バイトのはずでした）";
    }
    return "source.txt could not be read whole, or changed while it was read (" + size + " bytes expected)";
}

std::string NoLineEndReason(TextLanguage language) {
    return language == kJapanese ? "source.txt に CR LF の行末がありません（行は CR LF で終わります）"
                                 : "source.txt has no CR LF line ends (lines must end with CR LF)";
}

std::string NoLineChangeReason(TextLanguage language) {
    return language == kJapanese
               ? "source.txt には、次に移れる文字のある行がありません（かなの行が二行以上要ります）"
               : "source.txt has no other line with text to move on to (it needs two or more lines of kana)";
}

// Why a source that names its encoding by a byte order mark was refused.
std::string BadEncodingReason(SourceEncoding encoding, TextLanguage language) {
    const bool ja = language == kJapanese;
    if (encoding == kEncodingUtf8) {
        return ja ? "source.txt は UTF-8 のバイト順マークで始まりますが、正しい UTF-8 ではありません"
                  : "source.txt starts with the UTF-8 byte order mark, but is not valid UTF-8";
    }
    // Every encoding but big-endian is called LE here, so the caller must pass one that has a byte
    // order mark.
    const std::string order = encoding == kEncodingUtf16Be ? "BE" : "LE";
    return ja ? "source.txt は UTF-16" + order +
                    " のバイト順マークで始まりますが、正しい UTF-16 ではありません（バイト数が奇数か、"
                    "対になる半分のないサロゲートがあります）"
              : "source.txt starts with the UTF-16" + order +
                    " byte order mark, but is not valid UTF-16 (an odd byte count, or a surrogate"
                    " without its other half)";
}

std::string NoConverterReason(TextLanguage language) {
    return language == kJapanese
               ? "source.txt は CP932 への変換が要りますが、このシステムは文字を CP932 に変換できません"
                 "（iconv に CP932 のモジュールがありません）"
               : "source.txt needs converting to CP932, but this system cannot convert text to"
                 " CP932 (iconv has no CP932 module)";
}

// A left-out character as a reader can tell it: itself and its code point,
// or the code point alone for one that does not show.
std::string Describe(std::uint32_t c) {
    // Room for any 32-bit value: "U+", at most eight hex digits and the NUL take 11 bytes. %04X
    // pads to four digits but does not cut, so 0xE9 gives U+00E9 and 0x1F600 gives U+1F600.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // Control characters and the byte order mark go out as code points only; a raw line feed, for
    // one, would break the message's line.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF) return code;
    char utf8[kUtf8MaxBytes];
    // PutUtf8 fills the buffer before the string copies from it, and its result is the length, so
    // no NUL is needed.
    return std::string(utf8, PutUtf8(utf8, c)) + " (" + code + ")";
}

std::string LeftOutLineText(const LeftOutLine& line, TextLanguage language) {
    const bool ja = language == kJapanese;
    std::string characters;
    for (const std::uint32_t c : line.characters) {
        if (!characters.empty()) characters += ja ? "、" : ", ";
        characters += Describe(c);
    }
    const std::string number = std::to_string(line.line);
    return ja ? "source.txt の " + number + " 行目で省いた文字：" + characters + "\n"
              : "source.txt line " + number + ": left out: " + characters + "\n";
}

}  // namespace

std::string RefusalReason(const SongReport& report, TextLanguage language) {
    switch (report.refusal) {
    case kSourceNotOpened:
        return NotOpenedReason(language);
    case kSourceTooSmall:
        return TooSmallReason(report, language);
    case kSourceTooLarge:
        return TooLargeReason(report, language);
    case kSourceShortRead:
        return ShortReadReason(report, language);
    case kSourceNoLineEnd:
        return NoLineEndReason(language);
    case kSourceNoLineChange:
        return NoLineChangeReason(language);
    case kSourceBadEncoding:
        return BadEncodingReason(report.sourceEncoding, language);
    case kSourceNoConverter:
        return NoConverterReason(language);
    // Named instead of a default label, so that a compiler that checks enum switches can point out
    // a new refusal without a text.
    case kSourceUsable:
        break;
    }
    return language == kJapanese ? "source.txt は使えませんでした" : "source.txt was refused";
}

void CollectLeftOut(void* context, std::uint32_t line, std::uint32_t character) {
    auto* lines = static_cast<std::vector<LeftOutLine>*>(context);
    if (lines->empty() || lines->back().line != line) lines->push_back({line, {}});
    // A character left out twice in a line is listed twice.
    lines->back().characters.push_back(character);
}

std::string LeftOutText(const std::vector<LeftOutLine>& lines, TextLanguage language) {
    std::string text;
    for (const LeftOutLine& line : lines) text += LeftOutLineText(line, language);
    return text;
}

void ReportLeftOut(const std::vector<LeftOutLine>& lines) {
    // fputs adds no line feed of its own, so an empty list writes nothing, and a % among the
    // characters is printed as it is.
    std::fputs(LeftOutText(lines, kEnglish).c_str(), stderr);
}
