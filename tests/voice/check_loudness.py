"""songgen --wav as loud as released music and never clipped: the tests'
own BS.1770 meter (loudness.py), checked first on made signals, reads the
bundled example in three keys and sources that hold one vowel or a few
syllables for whole lines, the kind that once clipped.

    check_loudness.py SONGGEN SOURCE_DIR
"""
import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import loudness  # noqa: E402
import sung_song  # noqa: E402
from sung_song import RATE, song_files  # noqa: E402

SONGGEN = sung_song.take_arguments()
FULL_SCALE = 32768


def sine(hz, dbfs, seconds, phase=0.0):
    t = np.arange(int(seconds * RATE)) / RATE
    return 10 ** (dbfs / 20) * FULL_SCALE * np.sin(2 * np.pi * hz * t + phase)


class MeterTest(unittest.TestCase):
    def test_made_signals(self):
        quarter = sine(12000, -6, 5, np.pi / 4)  # its samples at 0.707 of its peak
        cases = [  # name, samples, integrated LUFS or None, true peak dBTP or None
            ("a 1 kHz sine at -20 dBFS reads -23 LUFS", sine(1000, -20, 10), -23.0, -20.0),
            ("silence after it is gated out", np.concatenate((sine(1000, -20, 10), np.zeros(20 * RATE))),
             -23.0, None),
            ("a quieter half is gated out 10 LU under", np.concatenate((sine(1000, -20, 10), sine(1000, -40, 10))),
             -23.0, None),
            ("the peak between samples", quarter, None, -6.0),
        ]
        for name, samples, lufs, peak in cases:
            with self.subTest(name):
                if lufs is not None:
                    self.assertAlmostEqual(loudness.integrated(samples), lufs, delta=0.1)
                if peak is not None:
                    self.assertAlmostEqual(loudness.true_peak(samples), peak, delta=0.1)
        self.assertLess(20 * np.log10(np.max(np.abs(quarter)) / FULL_SCALE), -8.5)


class LoudSongTest(song_files.SongFolderTest):
    songgen = SONGGEN

    def sing(self, source, key):
        r = self.song(source, key, 1000, "--wav", "song.wav")
        self.assertEqual(r.returncode, 0, r.stderr)
        return sung_song.wav_samples(self.read("song.wav"))

    def test_the_example_at_the_loudness_of_released_music(self):
        for key in (0, 5, 9):
            with self.subTest(key=key):
                samples = self.sing("examples/source.txt", key)
                lufs, peak = loudness.integrated(samples), loudness.true_peak(samples)
                print(f"key {key}: {lufs:.1f} LUFS, {peak:.1f} dBTP", file=sys.stderr)
                self.assertGreaterEqual(lufs, -16.0)
                self.assertLessEqual(lufs, -14.0)
                self.assertLessEqual(peak, -1.0)

    def test_held_vowels_never_clip(self):
        lines = [kana * 8 for kana in "おえいうん"] + ["おかおおかおおとも", "おはようおはようおはよう"]
        for i in range(0, len(lines), 4):
            source = "\r\n".join(lines[i:i + 4]).encode("cp932") + b"\r\n"
            with self.subTest(lines=lines[i:i + 4]):
                samples = self.sing(source, 0)
                self.assertLess(np.max(np.abs(samples)), FULL_SCALE - 1, "a sample is clipped")
                self.assertLessEqual(loudness.true_peak(samples), -1.0)


if __name__ == "__main__":
    unittest.main()
