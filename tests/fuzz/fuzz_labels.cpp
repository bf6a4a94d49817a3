// An utterance's phonemes and labels from arbitrary syllables. The source
// text is cut as the lyrics cut it (two bytes, four with a joined small
// kana), a CR ending a line; each line is sung as one utterance, labelled
// and checked.
#include <cstring>
#include <string>
#include <vector>

#include "common/records.h"
#include "fuzz_input.h"
#include "lyrics/syllables.h"
#include "voice/labels.h"
#include "voice/syllable_phonemes.h"
#include "voice/utterance_phonemes.h"

namespace {

// Each note gives its phonemes in order, a consonant before its vowel and a
// hold before its closure, all with the voice's names.
void CheckPhonemes(const SungPhoneme* p, std::size_t n, std::size_t notes) {
    FUZZ_CHECK(n >= notes && n <= kMaxPhonemesPerSyllable * notes);
    for (std::size_t i = 0; i < n; ++i) {
        FUZZ_CHECK(p[i].name[kPhonemeNameCapacity - 1] == '\0' && IsSungPhoneme(p[i].name));
        FUZZ_CHECK(p[i].role <= kClosure);
        const std::size_t before = i == 0 ? 0 : p[i - 1].note;
        FUZZ_CHECK(p[i].note == before || p[i].note == before + 1);
        if (p[i].role == kConsonant) FUZZ_CHECK(i + 1 < n && p[i + 1].role == kVowel);
        if (p[i].role == kHold) FUZZ_CHECK(i + 1 < n && p[i + 1].role == kClosure);
    }
    FUZZ_CHECK(n == 0 || p[n - 1].note + 1u == notes);
}

// The labels are n + 2 lines of their own size, each as PutContextLabel
// gives it, naming its phoneme as p3; too small a buffer is left as it was.
void CheckLabels(const SungPhoneme* p, std::size_t n) {
    const std::size_t size = PutContextLabels(nullptr, 0, p, n);
    std::vector<char> text(size + 1, '*');
    FUZZ_CHECK(PutContextLabels(text.data(), size - 1, p, n) == size);
    FUZZ_CHECK(text[0] == '*');
    FUZZ_CHECK(PutContextLabels(text.data(), size, p, n) == size && text[size] == '*');
    std::size_t start = 0;
    for (std::size_t line = 0; line < n + 2; ++line) {
        char one[kContextLabelCapacity];
        const std::size_t length = PutContextLabel(one, p, n, line);
        FUZZ_CHECK(length < kContextLabelCapacity && start + length < size);
        FUZZ_CHECK(std::memcmp(one, text.data() + start, length) == 0 && text[start + length] == '\n');
        const std::string label(one, length);
        const std::string name = line == 0 || line == n + 1 ? "sil" : p[line - 1].name;
        FUZZ_CHECK(label.find("-" + name + "+") != std::string::npos);
        start += length + 1;
    }
    FUZZ_CHECK(start == size);
}

void CheckUtterance(const std::vector<ScoreNote>& notes) {
    if (notes.empty()) return;
    std::vector<SungPhoneme> p(kMaxPhonemesPerSyllable * notes.size());
    const std::size_t n = PutUtterancePhonemes(p.data(), p.size(), notes.data(), notes.size());
    CheckPhonemes(p.data(), n, notes.size());
    const SungPhoneme canary = p[0];
    FUZZ_CHECK(PutUtterancePhonemes(p.data(), n - 1, notes.data(), notes.size()) == n);
    FUZZ_CHECK(std::memcmp(&canary, p.data(), sizeof canary) == 0);
    CheckLabels(p.data(), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input;
    if (!SplitFuzzInput(data, size, &input)) return 0;
    const std::uint8_t* text = input.source;
    std::vector<ScoreNote> utterance;
    for (std::size_t at = 0; at + 1 < input.sourceSize;) {
        if (text[at] == kCR || utterance.size() == kSongSyllables) {
            CheckUtterance(utterance);
            utterance.clear();
            if (text[at] == kCR) at += 2;
            continue;
        }
        ScoreNote note = {};
        note.cp932Size = at + 4 <= input.sourceSize && IsSmallKana(text + at + 2) ? 4 : 2;
        std::memcpy(note.cp932, text + at, note.cp932Size);
        utterance.push_back(note);
        at += note.cp932Size;
    }
    CheckUtterance(utterance);
    return 0;
}
