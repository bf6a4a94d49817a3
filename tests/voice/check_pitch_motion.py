"""The sung pitch moves as a singer's: measured from songgen --wav by a
fine F0 tracker (pitch_track.py) whose figures are first checked on a made
tone of known glide, overshoot, preparation and fluctuation: the glide's
10 % to 90 % time and where it starts, the overshoot past a new note on a
leap and the preparation before it, the fluctuation within each note and
the note centres.

    check_pitch_motion.py SONGGEN SOURCE_DIR
"""
import math
import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pitch_track  # noqa: E402
import sung_figures  # noqa: E402
import sung_song  # noqa: E402
from sung_song import RATE  # noqa: E402

SONGGEN = sung_song.take_arguments()
FRAME = sung_figures.FRAME
move_figures, within_note = sung_figures.move_figures, sung_figures.within_note


def tone(cents_per_frame, hz=150.0):
    """A tone with harmonics singing hz moved by cents_per_frame, 5 ms a value."""
    inst = np.repeat(hz * 2 ** (np.asarray(cents_per_frame) / 1200), int(RATE * FRAME))
    phase = np.cumsum(2 * np.pi * inst / RATE)
    return 8000 * sum(a * np.sin(h * phase) for h, a in ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.2)))


def known_move(frames, onset, change, over, prep, wobble):
    """Cents of a raised-cosine glide of 24 frames half before onset, a bump
    of over cents after it and of prep cents away before it, and a 10 Hz
    wobble of standard deviation wobble."""
    f = np.arange(frames)
    k = np.clip(f - onset + 12, 0, 24)
    cents = change * (1 - np.cos(np.pi * k / 24)) / 2
    sign = 1 if change > 0 else -1
    cents += sign * over * np.where(abs(f - onset - 10) < 12, np.cos(np.pi * (f - onset - 10) / 24) ** 2, 0)
    cents -= sign * prep * np.where(abs(f - onset + 11) < 7, np.cos(np.pi * (f - onset + 11) / 14) ** 2, 0)
    return cents + wobble * math.sqrt(2) * np.sin(2 * np.pi * 10 * f * FRAME)


class MeasureTest(unittest.TestCase):
    def test_figures_of_made_tones(self):
        for change, over, prep, wobble in ((500, 20, 10, 8), (-700, 25, 0, 5), (200, 0, 0, 12), (300, 15, 8, 0)):
            with self.subTest(change=change, over=over, prep=prep, wobble=wobble):
                cents = known_move(300, 150, change, over, prep, wobble)
                heard = (pitch_track.track(tone(cents)) - pitch_track.track(tone(np.zeros(300)))) * 100
                expected = move_figures(cents, 150, change)
                got = move_figures(heard, 150, change)
                self.assertLessEqual(abs(got[0] - expected[0]), 5)
                self.assertLessEqual(abs(got[1] - expected[1]), 5)
                self.assertLessEqual(abs(got[2] - expected[2]), 4)
                self.assertLessEqual(abs(got[3] - expected[3]), 4)
                sd, centre = within_note(heard, 150 + 16)
                want_sd, want_centre = within_note(cents, 150 + 16)
                self.assertLessEqual(abs(sd - want_sd), 1.5)
                self.assertLessEqual(abs(centre - want_centre), 2)


class SungMotionTest(sung_song.SungExampleTest):
    songgen = SONGGEN

    def figures(self, key):
        notes, wav = self.sing_example(key)
        return sung_figures.song_motion(sung_song.wav_samples(wav), notes)

    def test_the_example_sung_with_motion(self):
        for key in (0, 5):
            with self.subTest(key=key):
                moves, leaps, heard = self.figures(key)
                every = moves + leaps
                start = np.median([m[0] for m in every])
                span = np.median([m[1] - m[0] for m in every])
                over = np.median([m[2] for m in leaps])
                prep = np.median([m[3] for m in leaps])
                sd = np.median([h[0] for h in heard])
                centred = np.mean([abs(h[1]) <= 20 for h in heard])
                print(f"key {key}: glides start {start:.0f} ms, 10-90 % {span:.0f} ms over {len(every)}; "
                      f"leaps overshoot {over:.1f} cents, preparation {prep:.1f} over {len(leaps)}; "
                      f"fluctuation {sd:.1f} cents, {centred:.1%} of {len(heard)} notes within 20 cents",
                      file=sys.stderr)
                self.assertGreater(len(every), 15)
                self.assertGreater(len(leaps), 5)
                self.assertLess(start, 0)
                self.assertTrue(60 <= span <= 100, span)
                self.assertTrue(10 <= over <= 30, over)
                self.assertTrue(3 <= prep <= 20, prep)  # with the fluctuation on top
                self.assertTrue(5 <= sd <= 15, sd)
                self.assertGreaterEqual(centred, 0.95)


if __name__ == "__main__":
    unittest.main()
