#include "voice/labels.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iterator>

#include "score/text_put.h"

namespace {

// What goes before each of a line's 45 prosodic fields, in order from a1 to
// k3, and whether the field is a part-of-speech code, which takes two digits.
struct FieldFormat {
    const char* prefix;
    bool twoDigits;
};
constexpr FieldFormat kFieldFormats[] = {
    {"/A:", false}, {"+", false}, {"+", false},                           // a1 to a3
    {"/B:", true},  {"-", false}, {"_", false},                           // b1 to b3
    {"/C:", true},  {"_", false}, {"+", false},                           // c1 to c3
    {"/D:", true},  {"+", false}, {"_", false},                           // d1 to d3
    {"/E:", false}, {"_", false}, {"!", false}, {"_", false}, {"-", false},  // e1 to e5
    {"/F:", false}, {"_", false}, {"#", false}, {"_", false},             // f1 to f4
    {"@", false},   {"_", false}, {"|", false}, {"_", false},             // f5 to f8
    {"/G:", false}, {"_", false}, {"%", false}, {"_", false}, {"_", false},  // g1 to g5
    {"/H:", false}, {"_", false},                                         // h1 h2
    {"/I:", false}, {"-", false}, {"@", false}, {"+", false},             // i1 to i4
    {"&", false},   {"-", false}, {"|", false}, {"+", false},             // i5 to i8
    {"/J:", false}, {"_", false},                                         // j1 j2
    {"/K:", false}, {"+", false}, {"-", false},                           // k1 to k3
};
constexpr std::size_t kFieldCount = sizeof kFieldFormats / sizeof kFieldFormats[0];
static_assert(kFieldCount == 45, "the format has 45 prosodic fields");

// Where the groups start among the fields.
enum FieldStart : std::size_t {
    kFieldA = 0, kFieldB = 3, kFieldC = 6, kFieldD = 9, kFieldE = 12, kFieldF = 17,
    kFieldG = 25, kFieldH = 30, kFieldI = 32, kFieldJ = 40, kFieldK = 42,
};

constexpr std::int32_t kXx = INT32_MIN;   // a field that does not apply
constexpr std::int32_t kCommonNoun = 2;  // the part-of-speech code 02
constexpr std::int32_t kFlat = 0;        // the accent type of a phrase with no fall

using Fields = std::int32_t[kFieldCount];

std::int32_t Capped(std::size_t n) {
    return static_cast<std::int32_t>(std::min<std::size_t>(n, kMaxLabelCount));
}

// The number of morae of p[0..count): each run of phonemes on one note.
std::size_t MoraCount(const SungPhoneme* p, std::size_t count) {
    std::size_t morae = 0;
    for (std::size_t i = 0; i < count; ++i) morae += i == 0 || p[i].note != p[i - 1].note;
    return morae;
}

// The fields of the accent phrase the phrase is, as a neighbour sees it
// (E or G): its morae, flat, not a question.
void SetNeighbourPhrase(Fields f, std::size_t start, std::int32_t morae) {
    f[start] = morae;
    f[start + 1] = kFlat;
    f[start + 2] = 0;
}

// The fields of a sil at an end of an utterance of morae: the word, accent
// phrase and breath group on its one side.
void SetSilFields(Fields f, bool leading, std::int32_t morae) {
    if (morae == 0) return;
    f[leading ? kFieldD : kFieldB] = kCommonNoun;
    SetNeighbourPhrase(f, leading ? kFieldG : kFieldE, morae);
    f[leading ? kFieldJ : kFieldH] = 1;
    f[(leading ? kFieldJ : kFieldH) + 1] = morae;
}

// The fields of a phoneme on mora number mora (from 1) of morae.
void SetPhonemeFields(Fields f, std::size_t mora, std::size_t morae) {
    const auto fromAccent = static_cast<std::int32_t>(mora) - static_cast<std::int32_t>(morae);
    f[kFieldA] = std::max(fromAccent, -static_cast<std::int32_t>(kMaxLabelCount));
    f[kFieldA + 1] = Capped(mora);
    f[kFieldA + 2] = Capped(morae - mora + 1);
    f[kFieldC] = kCommonNoun;
    const std::int32_t length = Capped(morae);
    const std::int32_t accentPhrase[] = {length, kFlat, 0, kXx, 1, 1, 1, length};
    std::copy(std::begin(accentPhrase), std::end(accentPhrase), f + kFieldF);
    const std::int32_t breathGroup[] = {1, length, 1, 1, 1, 1, 1, length};
    std::copy(std::begin(breathGroup), std::end(breathGroup), f + kFieldI);
}

// The phoneme line of the utterance names: the sil at either end, xx past them.
const char* NameAt(const SungPhoneme* p, std::size_t count, std::ptrdiff_t line) {
    const auto last = static_cast<std::ptrdiff_t>(count) + 1;
    if (line < 0 || line > last) return "xx";
    if (line == 0 || line == last) return "sil";
    return p[line - 1].name;
}

std::uint32_t PutPhonemeFields(std::uint8_t* dst, const SungPhoneme* p, std::size_t count,
                               std::size_t line) {
    static const char* const kSeparators[] = {"^", "-", "+", "=", ""};
    std::uint32_t n = 0;
    const auto at = static_cast<std::ptrdiff_t>(line);
    for (std::ptrdiff_t k = 0; k < 5; ++k) {
        n += PutLiteral(At(dst, n), NameAt(p, count, at - 2 + k));
        n += PutLiteral(At(dst, n), kSeparators[k]);
    }
    return n;
}

std::uint32_t PutField(std::uint8_t* dst, const FieldFormat& format, std::int32_t value) {
    std::uint32_t n = PutLiteral(dst, format.prefix);
    if (value == kXx) return n + PutLiteral(At(dst, n), "xx");
    if (format.twoDigits && value >= 0 && value < 10) n += PutLiteral(At(dst, n), "0");
    return n + PutDecimal(At(dst, n), value);
}

// Line number line of p[0..count), an utterance of morae, whose phoneme line
// stands on mora number mora (from 1; unused for the sil lines).
std::uint32_t PutLine(std::uint8_t* dst, const SungPhoneme* p, std::size_t count,
                      std::size_t line, std::size_t mora, std::size_t morae) {
    Fields f;
    std::fill(std::begin(f), std::end(f), kXx);
    if (line == 0 || line == count + 1) {
        SetSilFields(f, line == 0, Capped(morae));
    } else {
        SetPhonemeFields(f, mora, morae);
    }
    if (morae > 0) {
        const std::int32_t utterance[] = {1, 1, Capped(morae)};
        std::copy(std::begin(utterance), std::end(utterance), f + kFieldK);
    }
    std::uint32_t n = PutPhonemeFields(dst, p, count, line);
    for (std::size_t i = 0; i < kFieldCount; ++i) n += PutField(At(dst, n), kFieldFormats[i], f[i]);
    assert(n < kContextLabelCapacity);
    return n;
}

// All the lines, each ended by LF; with dst null, only their length.
std::size_t PutLines(std::uint8_t* dst, const SungPhoneme* p, std::size_t count) {
    const std::size_t morae = MoraCount(p, count);
    std::uint32_t n = 0;
    std::size_t mora = 0;
    for (std::size_t line = 0; line <= count + 1; ++line) {
        if (line >= 1 && line <= count) mora += line == 1 || p[line - 1].note != p[line - 2].note;
        n += PutLine(At(dst, n), p, count, line, mora, morae);
        n += PutLiteral(At(dst, n), "\n");
    }
    return n;
}

}  // namespace

std::size_t PutContextLabel(char* dst, const SungPhoneme* p, std::size_t count, std::size_t line) {
    if (line > count + 1) return 0;
    const std::size_t mora = MoraCount(p, std::min(line, count));
    const std::uint32_t n =
        PutLine(reinterpret_cast<std::uint8_t*>(dst), p, count, line, mora, MoraCount(p, count));
    dst[n] = '\0';
    return n;
}

std::size_t PutContextLabels(char* dst, std::size_t capacity, const SungPhoneme* p,
                             std::size_t count) {
    const std::size_t needed = PutLines(nullptr, p, count);
    if (needed > capacity) return needed;
    [[maybe_unused]] const std::size_t written = PutLines(reinterpret_cast<std::uint8_t*>(dst), p, count);
    assert(written == needed);
    return written;
}
