/*
 * Fills one log F0 value per frame in a single forward pass over an utterance's notes, blending
 * neighbours in the log domain so that a glide moves in musical intervals, not hertz.
 */
#include "voice/pitch_curve.h"

namespace {

constexpr double kLogA4 = 6.0867747269123065;         // ln 440
constexpr double kLogSemitone = 0.057762265046662105;  // ln 2 / 12
constexpr int kA4 = 69;

// The raised-cosine weights of a glide, frame by frame from its start;
// fixed numbers, so that every build sings the same curve.
constexpr double kGlideWeights[kGlideFrames] = {
    0.009607359798384785, 0.08426519384872738, 0.22221488349019886, 0.40245483899193585,
    0.5975451610080641,   0.777785116509801,   0.9157348061512727,  0.9903926402016152,
};

}  // namespace

double NoteLogF0(int pitch, int octave) {
    // Pitch 69 at octave -1 gives ln 440 - 12 * ln 2 / 12 = ln 220.
    return kLogA4 + (pitch - kA4 + 12 * octave) * kLogSemitone;
}

void PutPitchCurve(double* dst, const SongScore& score, const Utterance& u, int octave) {
    std::uint32_t note = 0;
    for (std::int32_t f = u.begin; f < u.end; ++f) {
        // A note takes over half a glide early: with its onset at frame 100, from frame 96.
        while (note + 1 < u.noteCount &&
               FrameAt(score, score.notes[u.firstNote + note + 1].onset) - kGlideFrames / 2 <= f) {
            ++note;
        }
        const ScoreNote& now = score.notes[u.firstNote + note];
        double value = NoteLogF0(now.pitch, octave);
        const std::int32_t into = f - (FrameAt(score, now.onset) - kGlideFrames / 2);
        // For that onset, into runs 0 to 7 over frames 96 to 103; the first note has none before
        // it to glide from.
        if (note > 0 && into >= 0 && into < kGlideFrames) {
            const double before = NoteLogF0(score.notes[u.firstNote + note - 1].pitch, octave);
            value = before + (value - before) * kGlideWeights[into];
        }
        dst[f - u.begin] = value;
    }
}
