// The kana rules that turn text from other systems into two-byte characters:
// full-width forms and voiced-sound marks.
#ifndef RANDOMSONG_LYRICS_KANA_FORMS_H
#define RANDOMSONG_LYRICS_KANA_FORMS_H

#include <cstdint>

constexpr std::uint32_t kCombiningVoiced = 0x3099;      // the mark of が stored as か + mark
constexpr std::uint32_t kCombiningSemiVoiced = 0x309A;  // the mark of ぱ stored as は + mark

// The full-width form of c: half-width katakana and punctuation (U+FF61 to
// U+FF9F) become full-width, printable ASCII becomes U+FF01 to U+FF5E, space
// and tab become the full-width space U+3000. Any other character is its own
// form.
std::uint32_t FullWidthForm(std::uint32_t c);

// True for the half-width katakana that a half-width ﾞ or ﾟ after them joins.
bool IsHalfWidthKana(std::uint32_t c);

// The kana that base becomes with mark (a combining mark above) where that
// kana has a CP932 form, so が for か, ぱ for は, ヴ for ウ; 0 when there is none.
std::uint32_t ComposeKana(std::uint32_t base, std::uint32_t mark);

// The spacing mark of a combining one: ゛ (U+309B) or ゜ (U+309C).
std::uint32_t SpacingMark(std::uint32_t mark);

#endif  // RANDOMSONG_LYRICS_KANA_FORMS_H
