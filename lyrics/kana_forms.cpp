#include "lyrics/kana_forms.h"

#include <iterator>

namespace {

// U+FF61 onwards, one per code point up to U+FF9F.
constexpr char16_t kFullWidthKana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
    u"ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
static_assert(std::size(kFullWidthKana) == 0xFF9F - 0xFF61 + 2, "one form per code point and a NUL");

// The kana whose voiced form is the next code point (か => が), and those
// whose semi-voiced form is the one after that (は => ぱ).
constexpr char16_t kVoicedNext[] =
    u"かきくけこさしすせそたちつてとはひふへほカキクケコサシスセソタチツテトハヒフヘホゝヽ";
constexpr char16_t kSemiVoicedAfterNext[] = u"はひふへほハヒフヘホ";

// ゔ, ヷ, ヸ, ヹ and ヺ have no CP932 form, so う, ワ, ヰ, ヱ and ヲ take no
// mark; ウ + mark is the one voiced kana off the pattern above.
constexpr char16_t kKatakanaU = u'ウ';
constexpr char16_t kKatakanaVu = u'ヴ';

bool Holds(const char16_t* set, std::uint32_t c) {
    for (const char16_t* p = set; *p != 0; ++p) {
        if (*p == c) return true;
    }
    return false;
}

}  // namespace

std::uint32_t FullWidthForm(std::uint32_t c) {
    if (c >= 0xFF61 && c <= 0xFF9F) return kFullWidthKana[c - 0xFF61];
    if (c >= 0x21 && c <= 0x7E) return c - 0x21 + 0xFF01;
    if (c == 0x20 || c == 0x09) return 0x3000;
    return c;
}

bool IsHalfWidthKana(std::uint32_t c) {
    return c >= 0xFF66 && c <= 0xFF9D;  // ｦ to ﾝ, ｰ among them
}

std::uint32_t ComposeKana(std::uint32_t base, std::uint32_t mark) {
    if (mark == kCombiningVoiced && base == kKatakanaU) return kKatakanaVu;
    if (mark == kCombiningVoiced && Holds(kVoicedNext, base)) return base + 1;
    if (mark == kCombiningSemiVoiced && Holds(kSemiVoicedAfterNext, base)) return base + 2;
    return 0;
}

std::uint32_t SpacingMark(std::uint32_t mark) {
    return mark == kCombiningVoiced ? 0x309B : 0x309C;
}
