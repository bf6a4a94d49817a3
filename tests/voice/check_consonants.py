"""The consonants heard: in songgen --wav, the h of は, ひ, ふ, へ and ほ after
a vowel keeps some 40 ms of aperiodic sound before its vowel (a median of
40 ms or more for each, 30 ms at the least), as the voice's own length for
it (some 80 to 100 ms) gives room for. The measure
(pitch_track.aperiodic) is checked first on made signals.

    check_consonants.py SONGGEN SOURCE_DIR
"""
import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pitch_track  # noqa: E402
from sung_figures import aperiodic_before  # noqa: E402
import sung_song  # noqa: E402
from sung_song import RATE, TEMPO, song_files  # noqa: E402

SONGGEN = sung_song.take_arguments()
HOP = RATE // 1000  # 1 ms
FLOOR_DB = -55.0  # 18 dB over the rests' -73 dBFS
H_KANA = "はひふへほ"


def made(noise_ms, noise_db):
    """200 ms of a 150 Hz tone with harmonics, noise_ms of noise at noise_db
    dBFS RMS before it, 200 ms of silence before that."""
    rng = np.random.default_rng(5)
    noise = rng.standard_normal(int(noise_ms * RATE / 1000)) * 32768 * 10 ** (noise_db / 20)
    t = np.arange(int(0.2 * RATE)) / RATE
    tone = 6000 * (np.sin(2 * np.pi * 150 * t) + 0.5 * np.sin(4 * np.pi * 150 * t))
    return np.concatenate((np.zeros(RATE // 5), noise, tone)), 0.2 + noise_ms / 1000


class MeasureTest(unittest.TestCase):
    def test_made_signals(self):
        for noise_ms, noise_db, heard in ((60, -35, 60), (40, -50, 40), (100, -40, 100), (60, -65, 0), (0, -40, 0)):
            with self.subTest(noise_ms=noise_ms, noise_db=noise_db):
                samples, onset = made(noise_ms, noise_db)
                got = aperiodic_before(pitch_track.aperiodic(samples, floor_db=FLOOR_DB, hop=HOP), onset)
                self.assertAlmostEqual(got, heard, delta=12)


class ConsonantTest(song_files.SongFolderTest):
    songgen = SONGGEN

    def test_h_after_a_vowel_is_heard(self):
        source = "あはあひあふあへあほ\r\nおはようあさひ\r\nうみはひろい\r\nほしがふる\r\n".encode("cp932")
        r = self.song(source, 0, 1000, "--wav", "song.wav")
        self.assertEqual(r.returncode, 0, r.stderr)
        samples = sung_song.wav_samples(self.read("song.wav"))
        notes, _ = song_files.midi_notes(self.path("random.mid"))
        flags = pitch_track.aperiodic(samples, floor_db=FLOOR_DB, hop=HOP)
        lengths = []
        for i, (pitch, onset, lyric) in enumerate(notes):
            after_vowel = i > 0 and notes[i - 1][1] + 60 == onset
            if lyric[0] in H_KANA and after_vowel:
                lengths.append((lyric, aperiodic_before(flags, onset * TEMPO)))
        print("h before its vowel, ms: " + " ".join(f"{k}{n}" for k, n in lengths), file=sys.stderr)
        self.assertGreaterEqual(len(lengths), 8)
        for kana in H_KANA:
            heard = [n for k, n in lengths if k == kana]
            with self.subTest(kana):
                self.assertGreaterEqual(np.median(heard), 40)
                # the f of ふ, the softest, keeps some 30 ms where a vowel before is close
                self.assertGreaterEqual(min(heard), 30)


if __name__ == "__main__":
    unittest.main()
