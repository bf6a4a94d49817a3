#include "voice/utterance_phonemes.h"

#include <cstring>

namespace {

// The walk over an utterance: where the phonemes go (null to count them), how
// many so far, and what the next ー or っ goes on from.
struct UtteranceWalk {
    SungPhoneme* dst;
    std::size_t count;
    char lastVowel[kPhonemeNameCapacity];  // the last vowel sung, "" before the first
    bool closed;                           // the last phoneme is a closure
};

// Copies a terminated name of at most kPhonemeNameCapacity - 1 characters.
// name may be dst itself (a ー goes on with the last vowel).
void CopyName(char (&dst)[kPhonemeNameCapacity], const char* name) {
    const std::size_t length = strnlen(name, sizeof dst - 1);
    std::memmove(dst, name, length);
    std::memset(dst + length, 0, sizeof dst - length);
}

void Put(UtteranceWalk& w, const char* name, std::size_t note, PhonemeRole role) {
    if (w.dst != nullptr) {
        SungPhoneme& p = w.dst[w.count];
        CopyName(p.name, name);
        p.note = static_cast<std::uint16_t>(note);
        p.role = role;
    }
    ++w.count;
    w.closed = role == kClosure;
}

void PutVowel(UtteranceWalk& w, const char* vowel, std::size_t note) {
    Put(w, vowel, note, kVowel);
    CopyName(w.lastVowel, vowel);
}

void PutSyllable(UtteranceWalk& w, const ScoreNote& n, std::size_t note) {
    const SyllableReading r =
        ReadSyllable(reinterpret_cast<const std::uint8_t*>(n.cp932), n.cp932Size);
    switch (r.sound) {
    case kSoundLong:
        PutVowel(w, w.lastVowel[0] != '\0' ? w.lastVowel : "N", note);
        break;
    case kSoundGeminate:
        // A vowel runs on only when one sounds right before; otherwise the
        // note is silence up to the next consonant.
        if (w.count > 0 && !w.closed) Put(w, w.lastVowel, note, kHold);
        Put(w, "cl", note, kClosure);
        break;
    case kSoundMora:
    case kSoundUnread:
        if (r.consonant[0] != '\0') Put(w, r.consonant, note, kConsonant);
        PutVowel(w, r.vowel, note);
        break;
    }
}

std::size_t WalkUtterance(SungPhoneme* dst, const ScoreNote* notes, std::size_t count) {
    UtteranceWalk w = {dst, 0, "", false};
    for (std::size_t i = 0; i < count; ++i) PutSyllable(w, notes[i], i);
    return w.count;
}

}  // namespace

std::size_t PutUtterancePhonemes(SungPhoneme* dst, std::size_t capacity, const ScoreNote* notes,
                              std::size_t count) {
    const std::size_t needed = WalkUtterance(nullptr, notes, count);
    if (needed <= capacity && needed > 0) WalkUtterance(dst, notes, count);
    return needed;
}
