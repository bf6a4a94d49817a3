#include "voice/limiter.h"

#include <algorithm>
#include <cmath>

namespace {

// How far the gain may fall in a sample: from 1 to 0 in 240 samples (5 ms),
// so that it comes down ahead of a peak smoothly rather than at it.
constexpr double kAttackStep = 1.0 / 240.0;

// The share of the way back to 1 the gain recovers in a sample: a time
// constant of 80 ms, 1 - exp(-1 / 3840), as a fixed number so that every
// build limits alike.
constexpr double kReleaseShare = 2.603827611897813e-4;

// The gain each sample needs, lowered ahead of it: going back from the
// end, each gain is at most the next one's plus kAttackStep. The end of
// the samples needs no gain under 1 but its own.
void PutAttackGains(const double* samples, std::size_t count, double* gains) {
    double next = 1.0;
    for (std::size_t i = count; i-- > 0;) {
        const double magnitude = std::fabs(samples[i]);
        const double needed = magnitude > kLimitCeiling ? kLimitCeiling / magnitude : 1.0;
        next = std::min(needed, next + kAttackStep);
        gains[i] = next;
    }
}

}  // namespace

void LimitPeaks(Limiter* limiter, double* samples, std::size_t count, double* gains) {
    PutAttackGains(samples, count, gains);
    double gain = limiter->gain;
    for (std::size_t i = 0; i < count; ++i) {
        gain = std::min(gains[i], gain + (1.0 - gain) * kReleaseShare);
        // The product may pass the ceiling by the last bit of its rounding.
        samples[i] = std::clamp(samples[i] * gain, -kLimitCeiling, kLimitCeiling);
    }
    limiter->gain = gain;
}
