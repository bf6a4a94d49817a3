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

constexpr double kGain = 0.6;  // the bundled voice peaks near 41000 on the engine's scale
constexpr double kFullScale = 32767.0;

}  // namespace

void PutSound(SoundFilter* filter, const double* in, std::size_t count, std::int16_t* out) {
    SoundFilter f = *filter;
    for (std::size_t i = 0; i < count; ++i) {
        const double y = kB0 * in[i] + kB1 * f.x1 + kB2 * f.x2 - kA1 * f.y1 - kA2 * f.y2;
        // A voice of extreme values can give a sample that is no number:
        // silence, and a filter that forgets it.
        if (!std::isfinite(y)) {
            f = SoundFilter{};
            out[i] = 0;
            continue;
        }
        f.x2 = f.x1;
        f.x1 = in[i];
        f.y2 = f.y1;
        f.y1 = y;
        double value = std::floor(y * kGain + 0.5);
        if (value > kFullScale) value = kFullScale;
        if (value < -kFullScale) value = -kFullScale;
        out[i] = static_cast<std::int16_t>(value);
    }
    *filter = f;
}
