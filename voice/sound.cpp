#include "voice/sound.h"

#include <cmath>

namespace {

// A second-order Butterworth high-pass at 40 Hz for 48000 samples a
// second, as fixed numbers so that every build filters alike:
// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
constexpr double kB0 = 0.9963044429693492;
constexpr double kB1 = -1.9926088859386983;
constexpr double kB2 = 0.9963044429693492;
constexpr double kA1 = -1.992595228750302;
constexpr double kA2 = 0.992622543127095;

// The engine's scale to the WAV's, before the limiter: it brings a typical
// song to about -15 LUFS, its peaks some 8 dB past the ceiling.
constexpr double kGain = 2.0;

void Filter(SoundFilter* filter, double* samples, std::size_t count) {
    SoundFilter f = *filter;
    for (std::size_t i = 0; i < count; ++i) {
        const double y = kB0 * samples[i] + kB1 * f.x1 + kB2 * f.x2 - kA1 * f.y1 - kA2 * f.y2;
        // A voice of extreme values can give a sample that is no number:
        // silence, and a filter that forgets it.
        if (!std::isfinite(y)) {
            f = SoundFilter{};
            samples[i] = 0.0;
            continue;
        }
        f.x2 = f.x1;
        f.x1 = samples[i];
        f.y2 = f.y1;
        f.y1 = y;
        samples[i] = y * kGain;
    }
    *filter = f;
}

}  // namespace

SoundState StartSound() {
    return SoundState{SoundFilter{}, Limiter{1.0}};
}

void PutSound(SoundState* state, double* in, std::size_t count, double* scratch, std::int16_t* out) {
    Filter(&state->filter, in, count);
    LimitPeaks(&state->limiter, in, count, scratch);
    for (std::size_t i = 0; i < count; ++i) {
        double value = std::floor(in[i] + 0.5);
        if (value > kLimitCeiling) value = kLimitCeiling;
        if (value < -kLimitCeiling) value = -kLimitCeiling;
        out[i] = static_cast<std::int16_t>(value);
    }
}
