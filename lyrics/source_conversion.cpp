#include "lyrics/source_conversion.h"

#include <cstring>
#include <vector>

#include "common/globals.h"
#include "common/source_limits.h"
#include "lyrics/kana_forms.h"
#include "lyrics/source_encoding.h"
#include "lyrics/syllables.h"
#include "platform/cp932_forms.h"

namespace {

// Characters whose CP932 form differs between converters, or that Windows
// only reaches by best fit, fixed so that text from any system gives the
// same bytes. The duplicates of the NEC-selected and IBM extensions need no
// row: both builds' converters already take the IBM code (FA40 to FC4B).
struct FixedForm {
    std::uint32_t character;
    std::uint8_t bytes[2];
};
constexpr FixedForm kFixedCp932[] = {
    {0x301C, {0x81, 0x60}},  // 〜 wave dash, as ～
    {0x2016, {0x81, 0x61}},  // ‖ double vertical line, as ∥
    {0x2212, {0x81, 0x7C}},  // − minus sign, as －
    {0x00A2, {0x81, 0x91}},  // ¢, as ￠
    {0x00A3, {0x81, 0x92}},  // £, as ￡
    {0x00AC, {0x81, 0xCA}},  // ¬, as ￢
    {0x2014, {0x81, 0x5C}},  // — em dash, as ―
    {0x00A5, {0x81, 0x8F}},  // ¥, as ￥ (not the single byte 5C)
    {0x203E, {0x81, 0x50}},  // ‾ overline, as ￣ (not the single byte 7E)
};

// The decoded characters while the rules are applied.
struct Shaping {
    std::vector<std::uint32_t> chars;
    bool joinable;        // a combining mark now may join the last character
    bool afterHalfWidth;  // the character before was a half-width kana
    bool afterCR;         // the character before was a CR, whose LF is already written
};

// Joins mark to the character before it, or writes its spacing form.
void JoinMark(Shaping& s, std::uint32_t mark) {
    const std::uint32_t composed = s.joinable ? ComposeKana(s.chars.back(), mark) : 0;
    if (composed != 0) {
        s.chars.back() = composed;
    } else {
        s.chars.push_back(SpacingMark(mark));
    }
    s.joinable = false;
}

// The combining mark that c stands for here, or 0: a half-width ﾞ or ﾟ
// joins only a half-width kana.
std::uint32_t MarkOf(std::uint32_t c, bool afterHalfWidth) {
    if (c == kCombiningVoiced || c == kCombiningSemiVoiced) return c;
    if (afterHalfWidth && c == 0xFF9E) return kCombiningVoiced;
    if (afterHalfWidth && c == 0xFF9F) return kCombiningSemiVoiced;
    return 0;
}

void ShapeCharacter(Shaping& s, std::uint32_t c) {
    const bool afterCR = s.afterCR;
    const bool afterHalfWidth = s.afterHalfWidth;
    s.afterCR = s.afterHalfWidth = false;
    if (c == kLF && afterCR) return;
    if (c == kCR || c == kLF) {
        s.chars.push_back(kCR);
        s.chars.push_back(kLF);
        s.afterCR = c == kCR;
        s.joinable = false;
        return;
    }
    if (const std::uint32_t mark = MarkOf(c, afterHalfWidth)) {
        JoinMark(s, mark);
        return;
    }
    s.afterHalfWidth = IsHalfWidthKana(c);
    s.chars.push_back(FullWidthForm(c));
    s.joinable = true;
}

// Decodes and shapes text[markSize..size); false at a byte that does not
// follow the encoding.
bool Shape(const std::uint8_t* text, std::uint32_t size, SourceEncoding encoding,
           std::uint32_t markSize, Shaping& s) {
    s.chars.reserve(size + 2);
    for (std::uint32_t at = markSize; at < size;) {
        std::uint32_t c = 0;
        const std::uint32_t length = DecodeCharacter(encoding, text, size, at, &c);
        if (length == 0) return false;
        ShapeCharacter(s, c);
        at += length;
    }
    return true;
}

// The fixed form of c into pair; false when c has none.
bool FindFixedForm(std::uint32_t c, std::uint8_t* pair) {
    for (const FixedForm& f : kFixedCp932) {
        if (f.character != c) continue;
        pair[0] = f.bytes[0];
        pair[1] = f.bytes[1];
        return true;
    }
    return false;
}

// Adds CR LF to the size bytes at out (kSourceMaxSize of room) unless they
// end with a line end, so that the last line can be drawn like the others.
// It is judged after what is left out, so that a left-out last character
// adds no empty line. Returns the new size, over kSourceMaxSize when it does
// not fit.
std::size_t EndLastLine(std::uint8_t* out, std::size_t size) {
    if (size > kSourceMaxSize || (size > 0 && out[size - 1] == kLF)) return size;
    if (size + 2 > kSourceMaxSize) return size + 2;
    out[size] = kCR;
    out[size + 1] = kLF;
    return size + 2;
}

}  // namespace

std::size_t PutCp932Text(const std::uint32_t* chars, std::size_t count, std::uint8_t* out,
                         std::size_t capacity, const LeftOutSink* leftOut) {
    std::vector<std::uint8_t> pairs(2 * count);
    if (!GetCp932Pairs(chars, count, pairs.data())) return kNoCp932Converter;
    std::size_t written = 0;
    std::uint32_t line = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = chars[i];
        std::uint8_t* form = &pairs[2 * i];
        std::size_t length = 2;
        if (c == kCR || c == kLF) {
            form[0] = static_cast<std::uint8_t>(c);
            length = 1;
        } else if (!FindFixedForm(c, form) && form[0] == 0) {
            if (leftOut != nullptr) leftOut->take(leftOut->context, line, c);
            continue;
        }
        if (length > capacity - written) return capacity + 1;
        std::memcpy(out + written, form, length);
        written += length;
        line += c == kLF;
    }
    return written;
}

std::uint32_t ConvertSource(std::uint8_t* text, std::uint32_t size, const LeftOutSink* leftOut) {
    std::uint32_t markSize = 0;
    const SourceEncoding encoding = DetectSourceEncoding(text, size, &markSize);
    g_sourceEncoding = encoding;
    if (encoding == kEncodingCp932) return size;
    Shaping s = {};
    if (!Shape(text, size, encoding, markSize, s)) {
        g_sourceRefusal = kSourceBadEncoding;
        return 0;
    }
    std::vector<std::uint8_t> converted(kSourceMaxSize);
    const std::size_t put = PutCp932Text(s.chars.data(), s.chars.size(), converted.data(),
                                         converted.size(), leftOut);
    if (put == kNoCp932Converter) {
        g_sourceRefusal = kSourceNoConverter;
        return 0;
    }
    const std::size_t n = EndLastLine(converted.data(), put);
    if (n > kSourceMaxSize) {
        g_sourceRefusal = kSourceTooLarge;
        return 0;
    }
    std::memcpy(text, converted.data(), n);
    return static_cast<std::uint32_t>(n);
}
