#include "voice/utterance_timing.h"

#include <algorithm>

#include "smf/smf_writer.h"
#include "voice/voice_file.h"

namespace {

std::int32_t NoteOnset(const SongScore& score, const Utterance& u, std::uint32_t note) {
    return FrameAt(score, score.notes[u.firstNote + note].onset);
}

std::int32_t NoteEnd(const SongScore& score, std::uint32_t index) {
    const ScoreNote& note = score.notes[index];
    return FrameAt(score, note.onset + note.ticks);
}

// Frames that the consonants before note n of u may take: half of the note
// before it, or of the rest before the utterance; before the song's first
// note, all the time from 0.
std::int32_t RoomBefore(const SongScore& score, const Utterance& u, std::uint32_t n) {
    const std::int32_t onset = NoteOnset(score, u, n);
    if (n > 0) return (onset - NoteOnset(score, u, n - 1)) / 2;
    if (u.firstNote > 0) return (onset - NoteEnd(score, u.firstNote - 1)) / 2;
    return onset;
}

// Lays the phonemes p[a..b) end to end from frame start, their predicted
// lengths scaled to total frames in all, and returns the frame after them.
std::int32_t LayGroup(const std::uint32_t* predicted, std::size_t a, std::size_t b,
                      std::int32_t start, std::int32_t total, std::int32_t* starts) {
    std::int64_t sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += predicted[i];
    std::int32_t at = start;
    for (std::size_t i = a; i < b; ++i) {
        starts[i] = at;
        const auto share = sum > 0 ? static_cast<std::int32_t>(predicted[i] * std::int64_t{total} / sum) : 0;
        at += i + 1 < b ? std::max(share, 1) : std::max(start + total - at, 1);
    }
    return at;
}

std::int32_t Predicted(const std::uint32_t* predicted, std::size_t a, std::size_t b) {
    std::int64_t sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += predicted[i];
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}

// The consonants and closures p[a..b) before the vowel or hold p[b] (or,
// b == count, before the utterance's end at lastEnd).
void PlaceGroup(const SongScore& score, const Utterance& u, const SungPhoneme* p, std::size_t count,
                const std::uint32_t* predicted, std::size_t a, std::size_t b, std::int32_t lastEnd,
                std::int32_t* starts) {
    const std::int32_t wanted = Predicted(predicted, a, b);
    if (b == count) {
        const std::int32_t room = (lastEnd - NoteOnset(score, u, p[a].note)) / 2;
        const std::int32_t total = std::min(wanted, room);
        LayGroup(predicted, a, b, lastEnd - total, total, starts);
        return;
    }
    const std::uint32_t note = p[b].note;
    const std::int32_t anchor = NoteOnset(score, u, note);
    const std::int32_t room = RoomBefore(score, u, note);
    if (u.firstNote == 0 && note == 0 && wanted > room) {
        // Nothing before the song's first note: its consonant starts at 0
        // and its vowel waits for it, within half of the note.
        const std::int32_t total = std::min(wanted, (NoteEnd(score, u.firstNote) - anchor) / 2);
        starts[b] = std::max(anchor, LayGroup(predicted, a, b, 0, total, starts));
        return;
    }
    const std::int32_t total = std::min(wanted, room);
    LayGroup(predicted, a, b, anchor - total, total, starts);
}

}  // namespace

std::int32_t FrameAt(const SongScore& score, std::uint32_t ticks) {
    const std::uint64_t micro = std::uint64_t{ticks} * SongTempo(score);
    const std::uint64_t frameUnits = std::uint64_t{kVoiceFrameMicroseconds} * kTicksPerQuarter;
    return static_cast<std::int32_t>((2 * micro + frameUnits) / (2 * frameUnits));
}

std::int32_t SongFrames(const SongScore& score) {
    return score.noteCount > 0 ? NoteEnd(score, score.noteCount - 1) : 0;
}

std::uint32_t SplitUtterances(const SongScore& score, Utterance* dst) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < score.noteCount; ++i) {
        const bool joined = i > 0 && score.notes[i].onset == score.notes[i - 1].onset + score.notes[i - 1].ticks;
        if (joined) {
            ++dst[count - 1].noteCount;
            continue;
        }
        std::int32_t begin = -kEdgeFrames;
        if (count > 0) {
            const std::int32_t lastEnd = NoteEnd(score, i - 1);
            begin = lastEnd + (FrameAt(score, score.notes[i].onset) - lastEnd) / 4;
            dst[count - 1].end = begin;
        }
        dst[count++] = {i, 1, begin, 0};
    }
    if (count > 0) dst[count - 1].end = SongFrames(score) + kEdgeFrames;
    return count;
}

void PlacePhonemes(const SongScore& score, const Utterance& u, const SungPhoneme* p,
                   std::size_t count, const std::uint32_t* predicted, std::int32_t* starts) {
    const std::int32_t lastEnd = NoteEnd(score, u.firstNote + u.noteCount - 1);
    for (std::size_t i = 0; i < count; ++i) {
        if (p[i].role == kVowel || p[i].role == kHold) starts[i] = NoteOnset(score, u, p[i].note);
    }
    std::size_t a = 0;
    for (std::size_t b = 0; b <= count; ++b) {
        const bool anchored = b == count || p[b].role == kVowel || p[b].role == kHold;
        if (!anchored) continue;
        if (a < b) PlaceGroup(score, u, p, count, predicted, a, b, lastEnd, starts);
        a = b + 1;
    }
    starts[count] = lastEnd;
}
