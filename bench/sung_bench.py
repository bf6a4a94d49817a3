"""The sung song as a listener measures it: songgen --wav of the bundled
example (tick 1000) in keys 0, 5 and 9, and of sources that hold one vowel
for whole lines, with the integrated loudness and true peak (the tests'
own BS.1770 meter, tests/voice/loudness.py), clipped samples, each phrase's
last note against the phrase's mean note level, its quietest note, and the
time songgen takes over the song's length.

    python3 bench/sung_bench.py build/tools/songgen
"""
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "voice"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "score"))
import loudness  # noqa: E402
import pitch_track  # noqa: E402
import song_files  # noqa: E402
import sung_figures  # noqa: E402

RATE = 48000
TEMPO = 458015e-6 / 120  # seconds a tick
HELD = ["お" * 8, "え" * 8, "い" * 8, "う" * 8]  # four lines, each one vowel held
# The same figures before the limiter, the pitch's motion and the sung
# endings, measured the same way on the same machine.
BEFORE = {
    "example, key 0":
        " -24.8 LUFS  -2.5 dBTP      0 clipped; "
        "last notes  -2.4 dB (median), falling 45 ms before their end, quietest note -17.9 dB; "
        "render 0.034\n          glides from -20 ms, 10-90 % 32 ms; "
        "overshoot 3.7 cents; "
        "fluctuation 1.1 cents; "
        "97.4% centres within 20 cents; "
        "h 16 to 69 ms",
    "example, key 5":
        " -24.9 LUFS  -3.6 dBTP      0 clipped; "
        "last notes  -2.2 dB (median), falling 44 ms before their end, quietest note -17.9 dB; "
        "render 0.034\n          glides from -25 ms, 10-90 % 35 ms; "
        "overshoot 3.5 cents; "
        "fluctuation 1.0 cents; "
        "97.9% centres within 20 cents; "
        "h 17 to 69 ms",
    "example, key 9":
        " -24.9 LUFS  -2.4 dBTP      0 clipped; "
        "last notes  -2.4 dB (median), falling 44 ms before their end, quietest note -17.7 dB; "
        "render 0.033\n          glides from -20 ms, 10-90 % 32 ms; "
        "overshoot 6.0 cents; "
        "fluctuation 0.9 cents; "
        "98.9% centres within 20 cents; "
        "h 18 to 69 ms",
    "held vowels, key 0":
        " -15.8 LUFS   0.1 dBTP   9037 clipped; "
        "last notes  -0.3 dB (median), falling 54 ms before their end, quietest note -23.5 dB; "
        "render 0.034",
}


def sing(songgen, folder, source, key, tick=1000):
    with open(os.path.join(folder, "source.txt"), "wb") as f:
        f.write(source)
    start = time.perf_counter()
    subprocess.run([songgen, "--tick", str(tick), "--key", str(key), "--wav", "song.wav"], cwd=folder,
                   check=True, capture_output=True)
    seconds = time.perf_counter() - start
    with open(os.path.join(folder, "song.wav"), "rb") as f:
        samples = np.frombuffer(f.read()[44:], dtype="<i2").astype(np.float64)
    notes, _ = song_files.midi_notes(os.path.join(folder, "random.mid"))
    return samples, notes, seconds


def note_levels(samples, notes):
    """Each phrase (notes joined end to end) as the dB RMS of its notes."""
    phrases, last_end = [], None
    for pitch, onset, lyric in notes:
        a, b = int(onset * TEMPO * RATE), int((onset + 60) * TEMPO * RATE)
        level = 10 * math.log10(np.mean(samples[a:b] ** 2) / 32768 ** 2 + 1e-12)
        if last_end != onset:
            phrases.append([])
        phrases[-1].append(level)
        last_end = onset + 60
    return phrases


def final_falls(samples, notes):
    """Where each utterance's last note first falls 6 dB under the level of
    its middle, in ms before its written end (5 ms steps)."""
    falls, step = [], RATE // 200
    for i, (pitch, onset, lyric) in enumerate(notes):
        if i + 1 < len(notes) and notes[i + 1][1] == onset + 60:
            continue
        a, b = int(onset * TEMPO * RATE), int((onset + 60) * TEMPO * RATE)
        middle = np.mean(samples[a + (b - a) // 4:b - (b - a) // 4] ** 2)
        at = a + (b - a) // 2
        while at + step <= b and np.mean(samples[at:at + step] ** 2) > middle / 4:
            at += step
        falls.append(1000 * (b - at) / RATE)
    return falls


def figures(samples, notes, seconds):
    return levels(samples, notes, seconds) + "\n          " + motion(samples, notes)


def levels(samples, notes, seconds):
    phrases = note_levels(samples, notes)
    finals = [p[-1] - np.mean(p) for p in phrases if len(p) > 1]
    quietest = min(min(level - np.mean(p) for level in p) for p in phrases)
    return (f"{loudness.integrated(samples):6.1f} LUFS {loudness.true_peak(samples):5.1f} dBTP "
            f"{int(np.sum(np.abs(samples) >= 32767)):6d} clipped; last notes {np.median(finals):+5.1f} dB "
            f"(median), falling {np.median(final_falls(samples, notes)):.0f} ms before their end, quietest note {quietest:+5.1f} dB; render {seconds / (len(samples) / RATE):.3f}")


def motion(samples, notes):
    """The pitch's figures: glides' start and 10-90 % time, leaps' overshoot,
    the fluctuation within notes and the share of note centres within 20
    cents; and the h of は, ひ, へ, ほ after a vowel, its aperiodic ms."""
    moves, leaps, heard = sung_figures.song_motion(samples, notes)
    every = moves + leaps
    flags = pitch_track.aperiodic(samples, floor_db=-55.0, hop=RATE // 1000)
    h = [sung_figures.aperiodic_before(flags, onset * TEMPO) for i, (p, onset, lyric) in enumerate(notes)
         if lyric[0] in "はひへほ" and i > 0 and notes[i - 1][1] + 60 == onset]
    return (f"glides from {np.median([m[0] for m in every]):.0f} ms, 10-90 % "
            f"{np.median([m[1] - m[0] for m in every]):.0f} ms; overshoot {np.median([m[2] for m in leaps]):.1f} "
            f"cents; fluctuation {np.median([f[0] for f in heard]):.1f} cents; "
            f"{np.mean([abs(f[1]) <= 20 for f in heard]):.1%} centres within 20 cents; "
            f"h {min(h)} to {max(h)} ms")


def report(name, now):
    print(f"{name}:\n  now:    {now.strip()}\n  before: {BEFORE[name].strip()}")


def main():
    songgen = os.path.abspath(sys.argv[1])
    with open(os.path.join(HERE, "..", "examples", "source.txt"), "rb") as f:
        example = f.read()
    held = "\r\n".join(HELD).encode("cp932") + b"\r\n"
    with tempfile.TemporaryDirectory() as folder:
        for key in (0, 5, 9):
            report(f"example, key {key}", figures(*sing(songgen, folder, example, key)))
        report("held vowels, key 0", levels(*sing(songgen, folder, held, 0)))


if __name__ == "__main__":
    main()
