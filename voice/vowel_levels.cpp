#include "voice/vowel_levels.h"

#include <algorithm>
#include <cmath>

#include "voice/voice_file.h"

namespace {

// The share of the mean power under which a vowel is lifted: -5 dB,
// 10^-0.5. Powers, not decibels, so that no logarithm of the C library
// (which differ between builds) decides a sample.
constexpr double kQuietShare = 0.31622776601683794;
// The same for the utterance's last vowel, which a speaking voice lets
// fall and a singer holds: -1 dB, 10^-0.1.
constexpr double kFinalShare = 0.7943282347242815;

// Where label i starts among the utterance's frameCount frames, which begin at origin.
std::int32_t From(const std::int32_t* starts, std::size_t i, std::int32_t origin, std::uint32_t frameCount) {
    return std::clamp(starts[i] - origin, 0, static_cast<std::int32_t>(frameCount));
}

// The mean square of the samples of frames a to b.
double MeanPower(const double* samples, std::int32_t a, std::int32_t b) {
    double sum = 0.0;
    const auto first = static_cast<std::size_t>(a) * kVoiceFramePeriod;
    const auto last = static_cast<std::size_t>(b) * kVoiceFramePeriod;
    for (std::size_t k = first; k < last; ++k) sum += samples[k] * samples[k];
    return last > first ? sum / static_cast<double>(last - first) : 0.0;
}

// The mean power of the sung labels, 0 when none sings.
double SungMean(const double* samples, std::uint32_t frameCount, const std::int32_t* starts, std::int32_t origin,
                const bool* voiced, std::size_t count) {
    double sum = 0.0;
    std::size_t sung = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t a = From(starts, i, origin, frameCount), b = From(starts, i + 1, origin, frameCount);
        if (!voiced[i] || b <= a) continue;
        sum += MeanPower(samples, a, b);
        ++sung;
    }
    return sung > 0 ? sum / static_cast<double>(sung) : 0.0;
}

}  // namespace

void EvenVowelLevels(double* samples, std::uint32_t frameCount, const std::int32_t* starts, std::int32_t origin,
                     const bool* voiced, std::size_t count, double* gains) {
    std::fill(gains, gains + frameCount + 1, 1.0);
    const double mean = SungMean(samples, frameCount, starts, origin, voiced, count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t a = From(starts, i, origin, frameCount), b = From(starts, i + 1, origin, frameCount);
        const double floor = (i + 2 == count ? kFinalShare : kQuietShare) * mean;
        const double power = voiced[i] && b > a ? MeanPower(samples, a, b) : floor;
        // Not under the bound, or no number (a voice of extreme values).
        if (!(power < floor)) continue;
        const double lift = power > 0.0 ? std::min(std::sqrt(floor / power), kMostVowelLift) : 1.0;
        std::fill(gains + a, gains + b, lift);
    }
    // The gain eases in over a lifted label's first frame and out over its
    // last, so that the sound beside it keeps its level.
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        const double before = f > 0 ? std::min(gains[f - 1], gains[f]) : gains[f];
        const double after = std::min(gains[f + 1], gains[f]);
        if (before == gains[f] && after == gains[f] && gains[f] == 1.0) continue;
        for (std::uint32_t j = 0; j < kVoiceFramePeriod; ++j) {
            const double share = static_cast<double>(j + 1) / kVoiceFramePeriod;
            const double in = before + (gains[f] - before) * share;
            const double out = gains[f] + (after - gains[f]) * share;
            samples[std::size_t{f} * kVoiceFramePeriod + j] *= std::min(in, out);
        }
    }
}
