#include "voice/pitch_curve.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr double kLogA4 = 6.0867747269123065;         // ln 440
constexpr double kLogSemitone = 0.057762265046662105;  // ln 2 / 12
constexpr int kA4 = 69;

// Every table and constant below is a fixed number, and every step an
// addition or a product of them in a fixed order, so that every build
// sings the same curve.

// The raised-cosine share of a glide, frame by frame from its start.
constexpr double kGlideWeights[kGlideFrames] = {
    0.0010705383806982605, 0.009607359798384785, 0.026534935252447156, 0.05156362923365582,
    0.08426519384872738, 0.12408009626051131, 0.17032709244996558, 0.2222148834901988,
    0.27885565489049935, 0.33928026734841915, 0.40245483899193585, 0.4672984353849284,
    0.5327015646150716, 0.5975451610080641, 0.6607197326515808, 0.7211443451095005,
    0.7777851165098011, 0.8296729075500344, 0.8759199037394887, 0.9157348061512725,
    0.9484363707663441, 0.9734650647475528, 0.9903926402016152, 0.9989294616193017,
};

// The overshoot, a sine-squared bump from 2 frames before the onset to 22
// after, at its height as the glide arrives; it has settled 110 ms in.
constexpr std::int32_t kOvershootLead = 2;
constexpr double kOvershootCents = 20.0;
constexpr double kOvershootShape[] = {
    0.004277569313094794, 0.03806023374435662, 0.10332332985438242, 0.19561928549563964,
    0.3086582838174551, 0.43473690388997416, 0.5652630961100258, 0.6913417161825447,
    0.8043807145043604, 0.8966766701456175, 0.9619397662556434, 0.9957224306869051,
    0.9957224306869051, 0.9619397662556434, 0.8966766701456176, 0.8043807145043604,
    0.6913417161825447, 0.5652630961100258, 0.4347369038899743, 0.3086582838174554,
    0.19561928549564003, 0.10332332985438253, 0.03806023374435658, 0.004277569313094801,
};

// The preparation, a bump away from the change that ends as the glide
// gets under way, from 18 frames before the onset.
constexpr std::int32_t kPreparationLead = 18;
constexpr double kPreparationCents = 10.0;
constexpr double kPreparationShape[] = {
    0.012536043909088196, 0.10908425876598511, 0.28305813044122097, 0.4999999999999999,
    0.716941869558779, 0.8909157412340147, 0.9874639560909119, 0.9874639560909119,
    0.8909157412340147, 0.7169418695587791, 0.5000000000000001, 0.2830581304412211,
    0.10908425876598518, 0.012536043909088223,
};

// The fluctuation: uniform noise through two one-pole low-passes at 15 Hz,
// less its own one-pole low-pass at 4 Hz (so that it leaves the note's
// centre where it is), scaled to about 8 cents of standard deviation over
// a note's middle. Poles exp(-2 pi f / 200) for frames of 5 ms.
constexpr double kFastPole = 0.6242284336485697;
constexpr double kFastGain = 0.3757715663514303;
constexpr double kSlowPole = 0.8819113782981763;
constexpr double kSlowGain = 0.11808862170182366;
constexpr double kFluctuationCents = 70.0;

// The generator's state and the filters' memory.
struct Fluctuation {
    std::uint32_t state;
    double fast1, fast2, slow;
};

// The next value of the fluctuation, in cents.
double NextFluctuation(Fluctuation* f) {
    f->state = f->state * 1664525u + 1013904223u;
    const double uniform = static_cast<double>(f->state >> 8) * (2.0 / 16777216.0) - 1.0;
    f->fast1 = kFastPole * f->fast1 + kFastGain * uniform;
    f->fast2 = kFastPole * f->fast2 + kFastGain * f->fast1;
    f->slow = kSlowPole * f->slow + kSlowGain * f->fast2;
    return kFluctuationCents * (f->fast2 - f->slow);
}

// Adds scale times shape[0..size) to the cents of the frames from start on
// that lie within the count frames of cents.
void AddShape(double* cents, std::int32_t count, std::int32_t start, const double* shape, std::int32_t size,
              double scale) {
    for (std::int32_t k = std::max(0, -start); k < size && start + k < count; ++k) {
        cents[start + k] += scale * shape[k];
    }
}

// Adds the move into the note after: its glide to the new pitch and stays
// there, and on a leap its preparation and overshoot. at is the onset,
// from the first frame of cents.
void AddMove(double* cents, std::int32_t count, std::int32_t at, int semitones) {
    const double change = 100.0 * semitones;
    const std::int32_t start = at - kGlideLead;
    AddShape(cents, count, start, kGlideWeights, kGlideFrames, change);
    for (std::int32_t f = std::max(0, start + kGlideFrames); f < count; ++f) cents[f] += change;
    if (semitones < kLeapSemitones && semitones > -kLeapSemitones) return;
    const double away = semitones > 0 ? 1.0 : -1.0;
    AddShape(cents, count, at - kOvershootLead, kOvershootShape, static_cast<std::int32_t>(std::size(kOvershootShape)),
             away * kOvershootCents);
    AddShape(cents, count, at - kPreparationLead, kPreparationShape, static_cast<std::int32_t>(std::size(kPreparationShape)),
             -away * kPreparationCents);
}

}  // namespace

double NoteLogF0(int pitch, int octave) {
    // Pitch 69 at octave -1 gives ln 440 - 12 * ln 2 / 12 = ln 220.
    return kLogA4 + (pitch - kA4 + 12 * octave) * kLogSemitone;
}

std::uint32_t PitchSeed(const SongScore& score) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    const auto mix = [&hash](std::uint32_t byte) { hash = (hash ^ byte) * 16777619u; };
    for (std::uint32_t i = 0; i < score.noteCount && i < kSongSyllables; ++i) {
        const ScoreNote& n = score.notes[i];
        mix(n.pitch);
        for (int shift = 0; shift < 32; shift += 8) mix((n.onset >> shift) & 0xFF);
        for (int shift = 0; shift < 32; shift += 8) mix((n.ticks >> shift) & 0xFF);
        for (std::uint8_t k = 0; k < n.cp932Size && k < kLyricCp932Capacity; ++k) {
            mix(static_cast<std::uint8_t>(n.cp932[k]));
        }
    }
    return hash;
}

void PutPitchCurve(double* dst, const SongScore& score, const Utterance& u, int octave, std::uint32_t seed) {
    const std::int32_t count = u.end - u.begin;
    std::fill(dst, dst + count, 0.0);
    for (std::uint32_t n = 1; n < u.noteCount; ++n) {
        const ScoreNote& note = score.notes[u.firstNote + n];
        const int semitones = note.pitch - score.notes[u.firstNote + n - 1].pitch;
        if (semitones != 0) AddMove(dst, count, FrameAt(score, note.onset) - u.begin, semitones);
    }
    Fluctuation fluctuation = {seed ^ ((u.firstNote + 1) * 2654435761u), 0.0, 0.0, 0.0};
    const double base = NoteLogF0(score.notes[u.firstNote].pitch, octave);
    for (std::int32_t f = 0; f < count; ++f) {
        dst[f] = base + (dst[f] + NextFluctuation(&fluctuation)) * (kLogSemitone / 100.0);
    }
}
