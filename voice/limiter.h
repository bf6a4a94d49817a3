// A look-ahead peak limiter for the sung samples: it lowers the gain ahead
// of each peak that would pass the ceiling, looking no further than the
// samples it is given (one utterance, which ends in a rest), and lets the
// gain recover slowly; the gain it reached runs on into the next
// utterance, so that a song limited utterance by utterance gives the
// samples of the song limited at once. It moves no sample in time.
#ifndef RANDOMSONG_VOICE_LIMITER_H
#define RANDOMSONG_VOICE_LIMITER_H

#include <cstddef>

// The highest magnitude a limited sample takes, on the scale of 16-bit
// samples: 2 dB under full scale, which keeps the peaks between samples
// (a sung voice carries little above 8 kHz) under -1 dB as well.
constexpr double kLimitCeiling = 26028.0;

// The limiter's gain (1 or less) at the end of the last samples it
// limited; 1 at the song's start.
struct Limiter {
    double gain;
};

// Scales the count samples in place so that none exceeds kLimitCeiling in
// magnitude. gains is scratch room for count values.
void LimitPeaks(Limiter* limiter, double* samples, std::size_t count, double* gains);

#endif  // RANDOMSONG_VOICE_LIMITER_H
