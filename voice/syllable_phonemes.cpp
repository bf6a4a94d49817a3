#include "voice/syllable_phonemes.h"

#include <cstring>

namespace {

// One syllable's phonemes. Kana are keyed by their CP932 codes, lead byte
// high; a katakana that has a hiragana twin is looked up as that twin, so
// each sound is listed once.
struct SyllablePhonemes {
    std::uint16_t kana;   // the first character
    std::uint16_t small;  // the small kana joined to it, 0 for none
    char consonant[3];
    char vowel[2];
    SyllableSound sound;
};

// Every kana alone (a small one as its full-size sound), then the pairs
// whose small kana makes a sound of its own. A pair missing here reads as its
// first kana alone.
constexpr SyllablePhonemes kSyllablePhonemes[] = {
    {0x829F, 0, "", "a", kSoundMora},         // ぁ
    {0x82A0, 0, "", "a", kSoundMora},         // あ
    {0x82A1, 0, "", "i", kSoundMora},         // ぃ
    {0x82A2, 0, "", "i", kSoundMora},         // い
    {0x82A3, 0, "", "u", kSoundMora},         // ぅ
    {0x82A4, 0, "", "u", kSoundMora},         // う
    {0x82A5, 0, "", "e", kSoundMora},         // ぇ
    {0x82A6, 0, "", "e", kSoundMora},         // え
    {0x82A7, 0, "", "o", kSoundMora},         // ぉ
    {0x82A8, 0, "", "o", kSoundMora},         // お
    {0x82A9, 0, "k", "a", kSoundMora},        // か
    {0x82AA, 0, "g", "a", kSoundMora},        // が
    {0x82AB, 0, "k", "i", kSoundMora},        // き
    {0x82AC, 0, "g", "i", kSoundMora},        // ぎ
    {0x82AD, 0, "k", "u", kSoundMora},        // く
    {0x82AE, 0, "g", "u", kSoundMora},        // ぐ
    {0x82AF, 0, "k", "e", kSoundMora},        // け
    {0x82B0, 0, "g", "e", kSoundMora},        // げ
    {0x82B1, 0, "k", "o", kSoundMora},        // こ
    {0x82B2, 0, "g", "o", kSoundMora},        // ご
    {0x82B3, 0, "s", "a", kSoundMora},        // さ
    {0x82B4, 0, "z", "a", kSoundMora},        // ざ
    {0x82B5, 0, "sh", "i", kSoundMora},       // し
    {0x82B6, 0, "j", "i", kSoundMora},        // じ
    {0x82B7, 0, "s", "u", kSoundMora},        // す
    {0x82B8, 0, "z", "u", kSoundMora},        // ず
    {0x82B9, 0, "s", "e", kSoundMora},        // せ
    {0x82BA, 0, "z", "e", kSoundMora},        // ぜ
    {0x82BB, 0, "s", "o", kSoundMora},        // そ
    {0x82BC, 0, "z", "o", kSoundMora},        // ぞ
    {0x82BD, 0, "t", "a", kSoundMora},        // た
    {0x82BE, 0, "d", "a", kSoundMora},        // だ
    {0x82BF, 0, "ch", "i", kSoundMora},       // ち
    {0x82C0, 0, "j", "i", kSoundMora},        // ぢ
    {0x82C1, 0, "", "", kSoundGeminate},      // っ
    {0x82C2, 0, "ts", "u", kSoundMora},       // つ
    {0x82C3, 0, "z", "u", kSoundMora},        // づ
    {0x82C4, 0, "t", "e", kSoundMora},        // て
    {0x82C5, 0, "d", "e", kSoundMora},        // で
    {0x82C6, 0, "t", "o", kSoundMora},        // と
    {0x82C7, 0, "d", "o", kSoundMora},        // ど
    {0x82C8, 0, "n", "a", kSoundMora},        // な
    {0x82C9, 0, "n", "i", kSoundMora},        // に
    {0x82CA, 0, "n", "u", kSoundMora},        // ぬ
    {0x82CB, 0, "n", "e", kSoundMora},        // ね
    {0x82CC, 0, "n", "o", kSoundMora},        // の
    {0x82CD, 0, "h", "a", kSoundMora},        // は
    {0x82CE, 0, "b", "a", kSoundMora},        // ば
    {0x82CF, 0, "p", "a", kSoundMora},        // ぱ
    {0x82D0, 0, "h", "i", kSoundMora},        // ひ
    {0x82D1, 0, "b", "i", kSoundMora},        // び
    {0x82D2, 0, "p", "i", kSoundMora},        // ぴ
    {0x82D3, 0, "f", "u", kSoundMora},        // ふ
    {0x82D4, 0, "b", "u", kSoundMora},        // ぶ
    {0x82D5, 0, "p", "u", kSoundMora},        // ぷ
    {0x82D6, 0, "h", "e", kSoundMora},        // へ
    {0x82D7, 0, "b", "e", kSoundMora},        // べ
    {0x82D8, 0, "p", "e", kSoundMora},        // ぺ
    {0x82D9, 0, "h", "o", kSoundMora},        // ほ
    {0x82DA, 0, "b", "o", kSoundMora},        // ぼ
    {0x82DB, 0, "p", "o", kSoundMora},        // ぽ
    {0x82DC, 0, "m", "a", kSoundMora},        // ま
    {0x82DD, 0, "m", "i", kSoundMora},        // み
    {0x82DE, 0, "m", "u", kSoundMora},        // む
    {0x82DF, 0, "m", "e", kSoundMora},        // め
    {0x82E0, 0, "m", "o", kSoundMora},        // も
    {0x82E1, 0, "y", "a", kSoundMora},        // ゃ
    {0x82E2, 0, "y", "a", kSoundMora},        // や
    {0x82E3, 0, "y", "u", kSoundMora},        // ゅ
    {0x82E4, 0, "y", "u", kSoundMora},        // ゆ
    {0x82E5, 0, "y", "o", kSoundMora},        // ょ
    {0x82E6, 0, "y", "o", kSoundMora},        // よ
    {0x82E7, 0, "r", "a", kSoundMora},        // ら
    {0x82E8, 0, "r", "i", kSoundMora},        // り
    {0x82E9, 0, "r", "u", kSoundMora},        // る
    {0x82EA, 0, "r", "e", kSoundMora},        // れ
    {0x82EB, 0, "r", "o", kSoundMora},        // ろ
    {0x82EC, 0, "w", "a", kSoundMora},        // ゎ
    {0x82ED, 0, "w", "a", kSoundMora},        // わ
    {0x82EE, 0, "", "i", kSoundMora},         // ゐ
    {0x82EF, 0, "", "e", kSoundMora},         // ゑ
    {0x82F0, 0, "", "o", kSoundMora},         // を
    {0x82F1, 0, "", "N", kSoundMora},         // ん
    {0x8394, 0, "v", "u", kSoundMora},        // ヴ
    {0x8395, 0, "k", "a", kSoundMora},        // ヵ
    {0x8396, 0, "k", "e", kSoundMora},        // ヶ
    {0x815B, 0, "", "", kSoundLong},          // ー
    {0x814A, 0, "", "", kSoundLong},          // ゛
    {0x814B, 0, "", "", kSoundLong},          // ゜
    {0x82AB, 0x82E1, "ky", "a", kSoundMora},  // きゃ
    {0x82AB, 0x82E3, "ky", "u", kSoundMora},  // きゅ
    {0x82AB, 0x82A5, "ky", "e", kSoundMora},  // きぇ
    {0x82AB, 0x82E5, "ky", "o", kSoundMora},  // きょ
    {0x82AC, 0x82E1, "gy", "a", kSoundMora},  // ぎゃ
    {0x82AC, 0x82E3, "gy", "u", kSoundMora},  // ぎゅ
    {0x82AC, 0x82A5, "gy", "e", kSoundMora},  // ぎぇ
    {0x82AC, 0x82E5, "gy", "o", kSoundMora},  // ぎょ
    {0x82B5, 0x82E1, "sh", "a", kSoundMora},  // しゃ
    {0x82B5, 0x82E3, "sh", "u", kSoundMora},  // しゅ
    {0x82B5, 0x82A5, "sh", "e", kSoundMora},  // しぇ
    {0x82B5, 0x82E5, "sh", "o", kSoundMora},  // しょ
    {0x82B6, 0x82E1, "j", "a", kSoundMora},   // じゃ
    {0x82B6, 0x82E3, "j", "u", kSoundMora},   // じゅ
    {0x82B6, 0x82A5, "j", "e", kSoundMora},   // じぇ
    {0x82B6, 0x82E5, "j", "o", kSoundMora},   // じょ
    {0x82BF, 0x82E1, "ch", "a", kSoundMora},  // ちゃ
    {0x82BF, 0x82E3, "ch", "u", kSoundMora},  // ちゅ
    {0x82BF, 0x82A5, "ch", "e", kSoundMora},  // ちぇ
    {0x82BF, 0x82E5, "ch", "o", kSoundMora},  // ちょ
    {0x82C0, 0x82E1, "j", "a", kSoundMora},   // ぢゃ
    {0x82C0, 0x82E3, "j", "u", kSoundMora},   // ぢゅ
    {0x82C0, 0x82E5, "j", "o", kSoundMora},   // ぢょ
    {0x82C9, 0x82E1, "ny", "a", kSoundMora},  // にゃ
    {0x82C9, 0x82E3, "ny", "u", kSoundMora},  // にゅ
    {0x82C9, 0x82A5, "ny", "e", kSoundMora},  // にぇ
    {0x82C9, 0x82E5, "ny", "o", kSoundMora},  // にょ
    {0x82D0, 0x82E1, "hy", "a", kSoundMora},  // ひゃ
    {0x82D0, 0x82E3, "hy", "u", kSoundMora},  // ひゅ
    {0x82D0, 0x82A5, "hy", "e", kSoundMora},  // ひぇ
    {0x82D0, 0x82E5, "hy", "o", kSoundMora},  // ひょ
    {0x82D1, 0x82E1, "by", "a", kSoundMora},  // びゃ
    {0x82D1, 0x82E3, "by", "u", kSoundMora},  // びゅ
    {0x82D1, 0x82A5, "by", "e", kSoundMora},  // びぇ
    {0x82D1, 0x82E5, "by", "o", kSoundMora},  // びょ
    {0x82D2, 0x82E1, "py", "a", kSoundMora},  // ぴゃ
    {0x82D2, 0x82E3, "py", "u", kSoundMora},  // ぴゅ
    {0x82D2, 0x82A5, "py", "e", kSoundMora},  // ぴぇ
    {0x82D2, 0x82E5, "py", "o", kSoundMora},  // ぴょ
    {0x82DD, 0x82E1, "my", "a", kSoundMora},  // みゃ
    {0x82DD, 0x82E3, "my", "u", kSoundMora},  // みゅ
    {0x82DD, 0x82A5, "my", "e", kSoundMora},  // みぇ
    {0x82DD, 0x82E5, "my", "o", kSoundMora},  // みょ
    {0x82E8, 0x82E1, "ry", "a", kSoundMora},  // りゃ
    {0x82E8, 0x82E3, "ry", "u", kSoundMora},  // りゅ
    {0x82E8, 0x82A5, "ry", "e", kSoundMora},  // りぇ
    {0x82E8, 0x82E5, "ry", "o", kSoundMora},  // りょ
    {0x82D3, 0x829F, "f", "a", kSoundMora},   // ふぁ
    {0x82D3, 0x82A1, "f", "i", kSoundMora},   // ふぃ
    {0x82D3, 0x82A5, "f", "e", kSoundMora},   // ふぇ
    {0x82D3, 0x82A7, "f", "o", kSoundMora},   // ふぉ
    {0x8394, 0x829F, "v", "a", kSoundMora},   // ヴァ
    {0x8394, 0x82A1, "v", "i", kSoundMora},   // ヴィ
    {0x8394, 0x82A5, "v", "e", kSoundMora},   // ヴェ
    {0x8394, 0x82A7, "v", "o", kSoundMora},   // ヴォ
    {0x82C2, 0x829F, "ts", "a", kSoundMora},  // つぁ
    {0x82C2, 0x82A1, "ts", "i", kSoundMora},  // つぃ
    {0x82C2, 0x82A5, "ts", "e", kSoundMora},  // つぇ
    {0x82C2, 0x82A7, "ts", "o", kSoundMora},  // つぉ
    {0x82A4, 0x82A1, "w", "i", kSoundMora},   // うぃ
    {0x82A4, 0x82A5, "w", "e", kSoundMora},   // うぇ
    {0x82A4, 0x82A7, "w", "o", kSoundMora},   // うぉ
    {0x82AD, 0x829F, "k", "a", kSoundMora},   // くぁ
    {0x82AD, 0x82A1, "k", "i", kSoundMora},   // くぃ
    {0x82AD, 0x82A5, "k", "e", kSoundMora},   // くぇ
    {0x82AD, 0x82A7, "k", "o", kSoundMora},   // くぉ
    {0x82AE, 0x829F, "g", "a", kSoundMora},   // ぐぁ
    {0x82AE, 0x82A1, "g", "i", kSoundMora},   // ぐぃ
    {0x82AE, 0x82A5, "g", "e", kSoundMora},   // ぐぇ
    {0x82AE, 0x82A7, "g", "o", kSoundMora},   // ぐぉ
    {0x82D3, 0x82E3, "hy", "u", kSoundMora},  // ふゅ
    {0x8394, 0x82E3, "by", "u", kSoundMora},  // ヴュ
    {0x82A2, 0x82A5, "y", "e", kSoundMora},   // いぇ
    {0x82C4, 0x82A1, "t", "i", kSoundMora},   // てぃ
    {0x82C5, 0x82A1, "d", "i", kSoundMora},   // でぃ
    {0x82C4, 0x82E3, "ty", "u", kSoundMora},  // てゅ
    {0x82C5, 0x82E3, "dy", "u", kSoundMora},  // でゅ
    {0x82C6, 0x82A3, "t", "u", kSoundMora},   // とぅ
    {0x82C7, 0x82A3, "d", "u", kSoundMora},   // どぅ
    {0x82B7, 0x82A1, "s", "i", kSoundMora},   // すぃ
    {0x82B8, 0x82A1, "z", "i", kSoundMora},   // ずぃ
};

constexpr std::uint16_t kKatakanaFirst = 0x8340;   // ァ, twin of ぁ
constexpr std::uint16_t kKatakanaMi = 0x837E;      // ミ: 0x837F is no character
constexpr std::uint16_t kKatakanaMu = 0x8380;      // ム, twin of む
constexpr std::uint16_t kKatakanaN = 0x8393;       // ン: ヴ ヵ ヶ after it have no twin
constexpr std::uint16_t kHiraganaSmallA = 0x829F;  // ぁ
constexpr std::uint16_t kHiraganaMu = 0x82DE;      // む

std::uint16_t CodeAt(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// The hiragana twin of a katakana code; any other code is itself.
std::uint16_t TwinOf(std::uint16_t code) {
    if (code >= kKatakanaFirst && code <= kKatakanaMi) {
        return static_cast<std::uint16_t>(code - kKatakanaFirst + kHiraganaSmallA);
    }
    if (code >= kKatakanaMu && code <= kKatakanaN) {
        return static_cast<std::uint16_t>(code - kKatakanaMu + kHiraganaMu);
    }
    return code;
}

const SyllablePhonemes* FindSyllable(std::uint16_t kana, std::uint16_t small) {
    for (const SyllablePhonemes& row : kSyllablePhonemes) {
        if (row.kana == kana && row.small == small) return &row;
    }
    return nullptr;
}

}  // namespace

SyllableReading ReadSyllable(const std::uint8_t* text, std::size_t size) {
    SyllableReading reading = {"", "N", kSoundUnread};
    if (size != 2 && size != 4) return reading;
    const std::uint16_t kana = TwinOf(CodeAt(text));
    const SyllablePhonemes* row = size == 4 ? FindSyllable(kana, TwinOf(CodeAt(text + 2))) : nullptr;
    if (row == nullptr) row = FindSyllable(kana, 0);
    if (row == nullptr) return reading;
    std::memcpy(reading.consonant, row->consonant, sizeof row->consonant);
    std::memcpy(reading.vowel, row->vowel, sizeof row->vowel);
    reading.sound = row->sound;
    return reading;
}

const char* const kSungPhonemeNames[] = {
    "a",  "i",  "u",  "e",  "o",  "N",  "cl", "sil", "k",  "ky", "g", "gy", "s",
    "sh", "z",  "j",  "t",  "ty", "ch", "ts", "d",   "dy", "n",  "ny", "h", "hy",
    "f",  "b",  "by", "p",  "py", "m",  "my", "y",   "r",  "ry", "w",  "v",
};
const std::size_t kSungPhonemeCount = sizeof kSungPhonemeNames / sizeof kSungPhonemeNames[0];

bool IsVoicelessConsonant(const char* name) {
    static const char* const kVoiceless[] = {"k", "ky", "s", "sh", "t", "ty", "ch", "ts",
                                             "h", "hy", "f", "p", "py"};
    for (const char* voiceless : kVoiceless) {
        if (std::strcmp(name, voiceless) == 0) return true;
    }
    return false;
}

bool IsSungPhoneme(const char* name) {
    for (std::size_t i = 0; i < kSungPhonemeCount; ++i) {
        if (std::strcmp(kSungPhonemeNames[i], name) == 0) return true;
    }
    return false;
}
