"""A loudness meter after ITU-R BS.1770-4 for 48000 Hz mono: K-weighting,
400 ms blocks with 75 % overlap, the absolute gate at -70 LUFS and the
relative one 10 LU under; and the true peak, 4x oversampled. The filters
run in the frequency domain (the song zero-padded past its filters' tails),
so that a whole song reads in well under a second.
"""
import numpy as np

RATE = 48000

# The two K-weighting stages for 48000 Hz as the standard gives them:
# (b0, b1, b2), (1, a1, a2).
SHELF = ((1.53512485958697, -2.69169618940638, 1.19839281085285),
         (1.0, -1.69065929318241, 0.73248077421585))
HIGH_PASS = ((1.0, -2.0, 1.0), (1.0, -1.99004745483398, 0.99007225036621))


def _response(stage, n):
    """The stage's complex response at the n // 2 + 1 frequencies of an rfft of n points."""
    z = np.exp(-1j * np.pi * np.arange(n // 2 + 1) / (n // 2))
    (b0, b1, b2), (_, a1, a2) = stage
    return (b0 + b1 * z + b2 * z * z) / (1 + a1 * z + a2 * z * z)


def k_weighted(samples):
    x = np.asarray(samples, dtype=np.float64)
    n = 1 << int(np.ceil(np.log2(len(x) + RATE)))  # a second of room for the tails
    spectrum = np.fft.rfft(x, n) * _response(SHELF, n) * _response(HIGH_PASS, n)
    return np.fft.irfft(spectrum, n)[:len(x)]


def block_loudness(samples):
    """The loudness of each 400 ms block, a block every 100 ms (LUFS, -inf for silence)."""
    y = k_weighted(samples)
    step, size = RATE // 10, 4 * RATE // 10
    power = np.concatenate(([0.0], np.cumsum(y * y)))
    starts = np.arange(0, len(y) - size + 1, step)
    mean = (power[starts + size] - power[starts]) / size
    with np.errstate(divide="ignore"):
        return -0.691 + 10 * np.log10(mean)


def integrated(samples, full_scale=32768.0):
    """The integrated loudness in LUFS of samples (full scale reads 0 dBFS)."""
    blocks = block_loudness(np.asarray(samples, dtype=np.float64) / full_scale)
    loud = blocks[blocks > -70]
    if len(loud) == 0:
        return -np.inf
    gate = -0.691 + 10 * np.log10(np.mean(10 ** ((loud + 0.691) / 10))) - 10
    kept = loud[loud > gate]
    return -0.691 + 10 * np.log10(np.mean(10 ** ((kept + 0.691) / 10)))


def true_peak(samples, full_scale=32768.0):
    """The true peak in dBTP: the highest of the samples 4x oversampled, by
    band-limited interpolation over overlapping one-second pieces."""
    x = np.asarray(samples, dtype=np.float64) / full_scale
    piece, margin, peak = RATE, RATE // 10, 0.0
    for start in range(0, len(x), piece):
        a, b = max(0, start - margin), min(len(x), start + piece + margin)
        chunk = x[a:b]
        spectrum = np.fft.rfft(chunk)
        up = np.fft.irfft(spectrum, 4 * len(chunk)) * 4
        lo, hi = 4 * (start - a), 4 * (min(len(x), start + piece) - a)
        peak = max(peak, float(np.max(np.abs(up[lo:hi]))) if hi > lo else 0.0)
    return 20 * np.log10(peak) if peak > 0 else -np.inf
