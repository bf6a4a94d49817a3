#include "music/melody.h"

#include <cassert>

#include "common/globals.h"
#include "common/random.h"
#include "common/records.h"
#include "smf/smf_writer.h"

namespace {

constexpr std::int8_t kStartDegree = 2;
constexpr std::uint8_t kFullVelocity = 127;

// Position in the bar and phrase count, carried from note to note.
struct Rhythm {
    std::uint32_t barPos;       // ticks from the bar's start to the end of the note
    std::uint32_t phraseCount;  // phrase ends since the last extra bar of rest
};

// Advances by one note and returns the rest after it in ticks: up to the next
// bar line after a phrase end, plus a bar after every third, else nothing.
std::int32_t NextRest(Rhythm* rhythm, bool phraseEnd) {
    rhythm->barPos += kNoteTicks;
    if (rhythm->barPos > kBarTicks) rhythm->barPos -= kBarTicks;
    if (!phraseEnd) return 0;
    std::int32_t rest = static_cast<std::int32_t>(kBarTicks - rhythm->barPos);
    rhythm->barPos = 0;
    if (++rhythm->phraseCount >= kPhrasesPerExtraRest) {
        rhythm->phraseCount = 0;
        rest += kExtraRestTicks;
    }
    return rest;
}

// A random step of one scale degree up or down, kept inside the scale. The
// value carries over between attempts, so it ends one step from prev.
std::int8_t NextDegree(std::int8_t degree) {
    if (g_keyState.highestIndex < 1) return 0;  // no scale built: nowhere to step
    const std::int8_t prev = degree;
    do {
        degree = static_cast<std::int8_t>(degree + static_cast<std::int32_t>(DrawRandom() % 3) - 1);
        if (degree > g_keyState.highestIndex) degree = g_keyState.highestIndex;
        if (degree < 0) degree = 0;
    } while (degree == prev);
    return degree;
}

}  // namespace

std::uint32_t ComposeMelody(const std::uint8_t* records, std::uint8_t* trackBuffer) {
    const SyllableRecord* rec = RecordsOf(records);
    std::int8_t degree = kStartDegree;
    Rhythm rhythm = {0, 0};
    std::uint32_t total = 0;
    std::uint8_t* cursor = trackBuffer;
    for (unsigned s = 0; s < kSongSyllables; ++s) {
        const std::int32_t rest = NextRest(&rhythm, rec[s].phraseEnd != 0);
        const std::uint8_t note = g_keyState.scaleNotes[degree];
        std::uint32_t n = PutNoteEvent(cursor, note, kFullVelocity, 0);
        cursor += n;
        total += n;
        n = PutLyricEvent(cursor, rec[s].text, TextLength(rec[s]), kNoteTicks);
        cursor += n;
        total += n;
        n = PutNoteEvent(cursor, note, 0, rest);
        cursor += n;
        total += n;
        degree = NextDegree(degree);
    }
    assert(cursor == trackBuffer + total && total <= kMaxMelodyBytes);
    return total;
}
