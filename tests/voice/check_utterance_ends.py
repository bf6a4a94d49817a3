"""Utterances end sung, not spoken: in songgen --wav of the bundled example,
each utterance's last note keeps its level to within 15 ms of its written
end, and as loud as the rest of its utterance; and every note is heard,
its vowel no more than about 6 dB under its utterance's. The measure of
the fall is checked first on made tones.

    check_utterance_ends.py SONGGEN SOURCE_DIR
"""
import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sung_song  # noqa: E402
from sung_song import RATE, TEMPO  # noqa: E402

SONGGEN = sung_song.take_arguments()
STEP = RATE // 200  # 5 ms
MS = RATE // 1000


def fall_before_end(samples, a, b):
    """ms before sample b where the note from a first lies 6 dB under the
    level of its middle half, in steps of 5 ms from its middle."""
    middle = np.mean(samples[a + (b - a) // 4:b - (b - a) // 4] ** 2)
    at = a + (b - a) // 2
    while at + STEP <= b and np.mean(samples[at:at + STEP] ** 2) > middle / 4:
        at += STEP
    return 1000 * (b - at) / RATE


def made_note(fall_ms):
    """A 229 ms tone at 150 Hz whose envelope falls linearly by 12 dB over
    the fall_ms before its end (6 dB a third of the way from it), with 50 ms
    of silence after."""
    n = int(0.229 * RATE)
    envelope = np.ones(n)
    ramp = int(fall_ms * MS)
    if ramp > 0:
        envelope[n - ramp:] = np.linspace(1, 0.25, ramp)
    tone = 10000 * envelope * np.sin(2 * np.pi * 150 * np.arange(n) / RATE)
    return np.concatenate((tone, np.zeros(RATE // 20))), n


class MeasureTest(unittest.TestCase):
    def test_made_tones(self):
        for fall_ms, fall in ((90, 30), (60, 20), (20, 7), (0, 0)):
            with self.subTest(fall_ms=fall_ms):
                samples, n = made_note(fall_ms)
                self.assertAlmostEqual(fall_before_end(samples, 0, n), fall, delta=5)


class UtteranceEndTest(sung_song.SungExampleTest):
    songgen = SONGGEN

    def test_the_example_sung_to_the_end(self):
        for key in (0, 9):
            with self.subTest(key=key):
                notes, wav = self.sing_example(key)
                samples = sung_song.wav_samples(wav)
                falls, finals, under = [], [], []
                utterance, vowels = [], []
                for i, (pitch, onset, lyric) in enumerate(notes):
                    a, b = int(onset * TEMPO * RATE), int((onset + 60) * TEMPO * RATE)
                    utterance.append(10 * np.log10(np.mean(samples[a:b] ** 2) + 1.0))
                    vowels.append(10 * np.log10(np.mean(samples[a + (b - a) // 10:(a + b) // 2] ** 2) + 1.0))
                    if i + 1 < len(notes) and notes[i + 1][1] == onset + 60:
                        continue
                    if len(utterance) > 1 and lyric[0] not in "っッ":
                        falls.append(fall_before_end(samples, a, b))
                        finals.append(utterance[-1] - np.mean(utterance))
                    under += [np.mean(vowels) - v for v in vowels]
                    utterance, vowels = [], []
                # The song's first note holds its consonant too: its vowel waits for it.
                under = np.array(under[1:])
                print(f"key {key}: {np.sum(under > 6)} of {len(under)} notes more than 6 dB under their "
                      f"utterance, the quietest {np.max(under):.1f} dB", file=sys.stderr)
                self.assertLessEqual(np.mean(under > 6), 0.02)
                self.assertLess(np.max(under), 10)
                print(f"key {key}: last notes fall {np.median(falls):.0f} ms before their end (median), "
                      f"{np.median(finals):+.1f} dB against their utterance, over {len(falls)}", file=sys.stderr)
                self.assertGreater(len(falls), 20)
                self.assertGreaterEqual(np.mean(np.array(falls) <= 15), 0.9)
                self.assertLessEqual(abs(np.median(finals)), 1.5)


if __name__ == "__main__":
    unittest.main()
