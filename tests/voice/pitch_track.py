"""A fine F0 tracker for the sung song, finer than the tests' aubio: the
YIN difference function over 1024 samples every 5 ms, its cumulative mean
normalised form, the first dip under a threshold within the lags of a
given range of pitches, refined by a parabola, and the frame voiced only
where the dip is deep. Its accuracy is checked on made tones by the tests
that use it.
"""
import numpy as np

RATE = 48000
HOP = 240  # 5 ms
WINDOW = 1024
THRESHOLD = 0.15


def midi_of_lag(lag):
    return 69 + 12 * np.log2(RATE / lag / 440)


def _difference(x, centre, max_lag):
    a = x[centre - WINDOW // 2:centre + WINDOW // 2]
    b = x[centre - WINDOW // 2:centre + WINDOW // 2 + max_lag + 1]
    n = 1 << int(np.ceil(np.log2(len(b) + WINDOW)))
    r = np.fft.irfft(np.conj(np.fft.rfft(a, n)) * np.fft.rfft(b, n), n)[:max_lag + 1]
    power = np.concatenate(([0.0], np.cumsum(b * b)))
    shifted = power[np.arange(max_lag + 1) + WINDOW] - power[np.arange(max_lag + 1)]
    return np.sum(a * a) + shifted - 2 * r


def aperiodic(samples, lowest=36.0, highest=84.0, floor_db=-45.0, hop=HOP):
    """Whether each frame of hop samples from 0 holds aperiodic sound: above
    floor_db (dBFS, its 5 ms RMS) with no dip of the normalised difference
    under 0.35 at the lags of lowest to highest."""
    x = np.asarray(samples, dtype=np.float64)
    min_lag = int(RATE / (440 * 2 ** ((highest - 69) / 12)))
    max_lag = int(np.ceil(RATE / (440 * 2 ** ((lowest - 69) / 12))))
    frames = np.zeros(len(x) // hop, dtype=bool)
    for i in range(len(frames)):
        c = i * hop
        if c - WINDOW // 2 < 0 or c + WINDOW // 2 + max_lag + 1 > len(x):
            continue
        rms = np.sqrt(np.mean(x[c - HOP // 2:c + HOP // 2] ** 2))
        if rms <= 32768 * 10 ** (floor_db / 20):
            continue
        d = _difference(x, c, max_lag)
        cmnd = d[1:] * np.arange(1, max_lag + 1) / np.maximum(np.cumsum(d[1:]), 1e-12)
        frames[i] = np.min(cmnd[min_lag - 1:]) > 0.35
    return frames


def track(samples, lowest=36.0, highest=84.0):
    """The MIDI pitch (fractional) of every 5 ms frame from 0, NaN where unvoiced."""
    x = np.asarray(samples, dtype=np.float64)
    min_lag = int(RATE / (440 * 2 ** ((highest - 69) / 12)))
    max_lag = int(np.ceil(RATE / (440 * 2 ** ((lowest - 69) / 12))))
    frames = np.full(len(x) // HOP, np.nan)
    for i in range(len(frames)):
        c = i * HOP
        if c - WINDOW // 2 < 0 or c + WINDOW // 2 + max_lag + 1 > len(x):
            continue
        d = _difference(x, c, max_lag)
        cmnd = d[1:] * np.arange(1, max_lag + 1) / np.maximum(np.cumsum(d[1:]), 1e-12)
        cmnd = np.concatenate(([1.0], cmnd))
        under = np.nonzero(cmnd[min_lag:] < THRESHOLD)[0]
        if len(under) == 0:
            continue
        t = min_lag + under[0]
        while t + 1 <= max_lag and cmnd[t + 1] < cmnd[t]:
            t += 1
        if 1 <= t < max_lag:
            a, b, cc = cmnd[t - 1], cmnd[t], cmnd[t + 1]
            shift = 0.5 * (a - cc) / (a - 2 * b + cc) if a - 2 * b + cc != 0 else 0.0
            frames[i] = midi_of_lag(t + shift)
    return frames
