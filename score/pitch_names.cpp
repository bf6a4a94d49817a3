/*
 * Writes pitches as readable names, taking the spelling from SpellPitch so that they match the
 * score. PutScaleNames runs the notes that ScaleNotes gives for a key through PutPitchName.
 */
#include "score/pitch_names.h"

#include "common/globals.h"
#include "music/key_scale.h"
#include "score/musicxml_writer.h"
#include "score/text_put.h"

namespace {

// The UTF-8 signs of an alter of +1 and -1: ♯ (U+266F) and ♭ (U+266D).
const char kSharpSign[] = "\xE2\x99\xAF";
const char kFlatSign[] = "\xE2\x99\xAD";

}  // namespace

std::uint32_t PutPitchName(std::uint8_t* dst, std::uint8_t pitch, std::int8_t keyIndex) {
    const SpelledPitch spelled = SpellPitch(pitch, keyIndex);
    const char step[] = {spelled.step, '\0'};
    std::uint32_t n = PutLiteral(dst, step);
    // A natural gets no sign. Note 61 in a flat key is D, the 3-byte flat sign and 4, five bytes
    // in all.
    if (spelled.alter > 0) n += PutLiteral(At(dst, n), kSharpSign);
    if (spelled.alter < 0) n += PutLiteral(At(dst, n), kFlatSign);
    return n + PutDecimal(At(dst, n), spelled.octave);
}

std::uint32_t PutScaleNames(std::uint8_t* dst, std::int8_t keyIndex) {
    std::uint8_t notes[kScaleCapacity];
    const std::uint8_t count = ScaleNotes(keyIndex, kScaleStepCount, notes);
    std::uint32_t n = 0;
    for (std::uint8_t i = 0; i < count; ++i) {
        n += PutPitchName(At(dst, n), notes[i], keyIndex);
        n += PutLiteral(At(dst, n), " ");
    }
    return n;
}
